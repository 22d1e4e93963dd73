#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdio.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace platform::Autostart {

namespace {

QString Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// A value of type string: backslash, line breaks and tabs as their escapes.
QString EscapeString(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                escaped += QLatin1String("\\\\");
                break;
            case u'\n':
                escaped += QLatin1String("\\n");
                break;
            case u'\r':
                escaped += QLatin1String("\\r");
                break;
            case u'\t':
                escaped += QLatin1String("\\t");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Where a change keeps the entry as it was: hidden, and not named *.desktop, so that the
// session never starts it.
QString AsidePath() {
    return Folder() + QStringLiteral("/.pellucor.desktop.previous");
}

bool Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

QString EntryPath() {
    return Folder() + QStringLiteral("/pellucor.desktop");
}

QString ExecValue(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (c == u'%') {
            quoted += QLatin1String("%%");
        } else {
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    // The string rule is undone first when the entry is read, the quoting rule after it.
    return EscapeString(quoted);
}

bool Write(const QString& program, QString& failure) {
    if (!QDir().mkpath(Folder())) {
        failure = QStringLiteral("The folder %1 could not be made.").arg(Folder());
        return false;
    }
    QSaveFile file(EntryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString() + QStringLiteral(": ") + EntryPath();
        return false;
    }
    const QString entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Pellucor\nExec=") +
        ExecValue(program) + QLatin1Char('\n');
    file.write(entry.toUtf8());
    if (!file.commit()) {
        failure = file.errorString() + QStringLiteral(": ") + EntryPath();
        return false;
    }
    return true;
}

bool Remove(QString& failure) {
    QFile file(EntryPath());
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink()) return true;
    if (file.remove()) return true;
    failure = file.errorString() + QStringLiteral(": ") + EntryPath();
    return false;
}

EntryChange::~EntryChange() {
    QString failure;
    static_cast<void>(Undo(failure));  // a caller that must hear of it undoes it itself
}

bool EntryChange::Apply(bool run, const QString& program, QString& failure) {
    const QString entry = EntryPath();
    const QString aside = AsidePath();
    // One left behind by a change that was cut short is of no use any more.
    if (Exists(aside) && !QFile::remove(aside)) {
        failure = QStringLiteral("%1 could not be removed.").arg(aside);
        return false;
    }
    if (Exists(entry)) {
        if (::link(QFile::encodeName(entry).constData(), QFile::encodeName(aside).constData()) !=
                0 &&
            !QFile::copy(entry, aside)) {
            failure = QStringLiteral("%1 could not be copied before the change.").arg(entry);
            return false;
        }
        before_ = Before::Aside;
    } else {
        before_ = Before::Absent;
    }
    if (run ? Write(program, failure) : Remove(failure)) return true;
    // The entry is as it was: nothing to undo.
    Keep();
    return false;
}

bool EntryChange::Undo(QString& failure) {
    switch (std::exchange(before_, Before::Unchanged)) {
        case Before::Unchanged:
            return true;
        case Before::Absent:
            return Remove(failure);
        case Before::Aside:
            if (::rename(QFile::encodeName(AsidePath()).constData(),
                         QFile::encodeName(EntryPath()).constData()) == 0)
                return true;
            failure = QStringLiteral("%1 could not be put back: %2")
                          .arg(EntryPath(), qt_error_string(errno));
            return false;
    }
    return true;
}

void EntryChange::Keep() {
    // A copy left behind is harmless: it is never started, and the next change replaces it.
    if (std::exchange(before_, Before::Unchanged) == Before::Aside)
        static_cast<void>(QFile::remove(AsidePath()));
}

}  // namespace platform::Autostart
