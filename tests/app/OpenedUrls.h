#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the desktop's part while it lives: every address the program asks the desktop to open
// (http, https and the schemes it must refuse) is recorded here instead of reaching a browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QStringList Urls;

public slots:
    void Open(const QUrl& url);
};
