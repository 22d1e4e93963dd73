#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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

}  // namespace platform::Autostart
