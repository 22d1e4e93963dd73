#include "platform/ProtectedData.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::ProtectedData::Protect;
using platform::ProtectedData::Unprotect;

class ProtectedData : public testing::Test {
protected:
    QString KeyFolder() const { return dir_.path() + QStringLiteral("/Brackwen/Pellucor/keys"); }
    QString KeyFile() const { return KeyFolder() + QStringLiteral("/secret.key"); }
    static mode_t Mode(const QString& path) {
        struct stat info {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 07777;
    }

    QTemporaryDir dir_;
    ScopedEnvironment data_{"XDG_DATA_HOME", QFile::encodeName(dir_.path())};
};

TEST_F(ProtectedData, RoundTripsWithoutTheSecretInTheStoredText) {
    for (const QString& secret :
         {QStringLiteral("hunter2"), QString(), QStringLiteral("pässwörd € {\\}"),
          QString(300, QLatin1Char('k'))}) {
        const std::optional<QString> stored = Protect(secret);
        ASSERT_TRUE(stored) << secret.toStdString();
        EXPECT_TRUE(stored->startsWith(QLatin1String("PCRYPT1:")));
        if (!secret.isEmpty()) {
            EXPECT_FALSE(stored->contains(secret));
        }
        EXPECT_EQ(Unprotect(*stored), secret);
        // A fresh nonce every time: the same secret never gives the same text twice.
        EXPECT_NE(*Protect(secret), *stored);
    }
}

TEST_F(ProtectedData, KeyIsPrivateToTheUserAndOutsideTheSettings) {
    ASSERT_TRUE(Protect(QStringLiteral("x")));
    EXPECT_EQ(Mode(KeyFolder()), 0700u);
    EXPECT_EQ(Mode(KeyFile()), 0600u);
    EXPECT_EQ(QFileInfo(KeyFile()).size(), 32);
    // Only the key itself is left in the folder (no temporary file from its creation).
    EXPECT_EQ(QDir(KeyFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("secret.key")});

    // A key folder that others were given access to is closed again.
    ASSERT_EQ(chmod(QFile::encodeName(KeyFolder()).constData(), 0755), 0);
    const std::optional<QString> stored = Protect(QStringLiteral("y"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(Mode(KeyFolder()), 0700u);
    EXPECT_EQ(Unprotect(*stored), QStringLiteral("y"));
}

TEST_F(ProtectedData, OnlyATextWithoutThePrefixIsPlain) {
    const QString stored = *Protect(QStringLiteral("secret"));
    EXPECT_EQ(Unprotect(QStringLiteral("plain value from an earlier run")),
              QStringLiteral("plain value from an earlier run"));
    EXPECT_EQ(Unprotect(QString()), QString());

    // Sealed texts that do not open are never taken for the secret itself.
    QString tampered = stored;  // one character in the middle (the last ones may be padding)
    const qsizetype middle = stored.size() / 2;
    tampered[middle] = tampered[middle] == u'A' ? u'B' : u'A';
    for (const QString& text :
         {QStringLiteral("PCRYPT1:"), QStringLiteral("PCRYPT1:not base64!"),
          QStringLiteral("PCRYPT1:AAAA"), tampered, stored.left(stored.size() - 8)}) {
        EXPECT_FALSE(Unprotect(text)) << text.toStdString();
    }
}

TEST_F(ProtectedData, ASecretComesBackWithItsKey) {
    const QString stored = *Protect(QStringLiteral("secret"));
    QFile keyFile(KeyFile());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    keyFile.close();

    // Lost: nothing opens it, and a key made meanwhile opens only its own texts.
    ASSERT_TRUE(QFile::remove(KeyFile()));
    EXPECT_FALSE(Unprotect(stored));
    const QString underNewKey = *Protect(QStringLiteral("other"));
    EXPECT_FALSE(Unprotect(stored));
    EXPECT_EQ(Unprotect(underNewKey), QStringLiteral("other"));

    // Restored: the old text opens again.
    ASSERT_TRUE(QFile::remove(KeyFile()));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(key);
    keyFile.close();
    ASSERT_TRUE(keyFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(Unprotect(stored), QStringLiteral("secret"));
}

TEST_F(ProtectedData, NoUsableKeyMeansNothingToStore) {
    // The key folder cannot be made: a file stands where a folder of its path must be.
    QFile blocker(dir_.path() + QStringLiteral("/Brackwen"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Protect(QStringLiteral("secret")));
    EXPECT_FALSE(Unprotect(QStringLiteral("PCRYPT1:AAAA")));

    // A damaged key file is not replaced (texts stored under it would be lost for good).
    ASSERT_TRUE(blocker.remove());
    ASSERT_TRUE(QDir().mkpath(KeyFolder()));
    QFile key(KeyFile());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("short");
    key.close();
    EXPECT_FALSE(Protect(QStringLiteral("secret")));
    EXPECT_EQ(QFileInfo(KeyFile()).size(), 5);
}

}  // namespace
