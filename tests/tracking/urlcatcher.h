/*
 * Lets a test check which links the code under test opened, in call order, without a browser
 * starting.
 */
#pragma once

// Stands in for the system web browser: receives the URLs given to QDesktopServices::openUrl.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char *scheme : { "http", "https", "file", "javascript" }) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlCatcher() override
    {
        // Must name the same schemes as the constructor, so that no handler stays registered for a
        // destroyed object.
        for (const char *scheme : { "http", "https", "file", "javascript" }) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
