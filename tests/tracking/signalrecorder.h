/*
 * Turns client signals into short text tags, so that a test can compare a whole sequence at once.
 * The constructor makes all the connections; each handler appends its tag to events and, for
 * issues, labels, errors and created issues, keeps the data in a list beside it. Nothing here
 * empties the lists, so they grow until the test clears them.
 */
#pragma once

// Writes every signal of a GitLab client into one list, in order of emission.

#include "tracking/qgitlabclient.h"

#include <QObject>
#include <QStringList>

class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(gitlab::QGitlabClient *client)
    {
        using gitlab::QGitlabClient;
        connect(client, &QGitlabClient::busyStateChanged, this,
                [this](bool busy) { events << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); });
        // The tag holds only the page's size: pages of 20 and 5 issues give issues:20 and
        // issues:5, while issues joins them into 25 entries.
        connect(client, &QGitlabClient::listOfIssues, this, [this](const QList<gitlab::Issue> &page) {
            events << QStringLiteral("issues:%1").arg(page.size());
            issues += page;
        });
        connect(client, &QGitlabClient::issueFetchingDone, this, [this]() { events << QStringLiteral("issuesDone"); });
        connect(client, &QGitlabClient::listOfLabels, this, [this](const QList<gitlab::Label> &page) {
            events << QStringLiteral("labels:%1").arg(page.size());
            labels += page;
        });
        connect(client, &QGitlabClient::labelsFetchingDone, this, [this]() { events << QStringLiteral("labelsDone"); });
        connect(client, &QGitlabClient::requestedProjectID, this,
                [this](int id) { events << QStringLiteral("project:%1").arg(id); });
        connect(client, &QGitlabClient::connectionError, this, [this](const QString &text) {
            events << QStringLiteral("error");
            errors << text;
        });
        connect(client, &QGitlabClient::issueCreated, this, [this](const gitlab::Issue &issue) {
            events << QStringLiteral("created:%1").arg(issue.iid);
            created.append(issue);
        });
        connect(client, &QGitlabClient::issueClosed, this, [this]() { events << QStringLiteral("closed"); });
        connect(client, &QGitlabClient::listingStoppedEarly, this,
                [this]() { events << QStringLiteral("stoppedEarly"); });
    }

    // A trailing * in a wanted entry matches by prefix: issues:* finds issues:20 but not
    // issuesDone. Without it the whole tag must be equal, and an empty wanted list gives false.
    bool sawAny(const QStringList &wanted) const
    {
        for (const QString &event : events) {
            for (const QString &w : wanted) {
                if (event == w || (w.endsWith(QLatin1Char('*')) && event.startsWith(w.chopped(1)))) {
                    return true;
                }
            }
        }
        return false;
    }

    QStringList events;
    QStringList errors;
    QList<gitlab::Issue> issues;
    QList<gitlab::Label> labels;
    QList<gitlab::Issue> created;
};
