/*
 * Reads, writes and removes credentials through QtKeychain jobs, made to look like plain blocking
 * calls. Each operation creates a job, connects a handler that copies the outcome into local
 * variables, and hands the job to runJob(), which waits for the end or the timeout. Only after
 * runJob() returned true do those variables hold an answer.
 */
#include "tracking/keychaincredentialstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace shared {

namespace {

// Runs a job that deletes itself when done; false when it did not finish in time. A job that
// times out still deletes itself whenever the store answers.
bool runJob(QKeychain::Job *job, int timeoutMs)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    // The loop is the timer's context object, so a timer that is still pending when this function
    // returns calls nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). A quit() before exec() has no effect, so entering the loop
    // then would wait out the whole timeout.
    if (!finished) {
        // Clicks and keys are held back while waiting, but timers and other events still run, so
        // other code can be entered from here.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        // The callers' handlers point into their stack frames.
        QObject::disconnect(job, &QKeychain::Job::finished, nullptr, nullptr);
    }
    return finished;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

QString KeychainCredentialStore::readText(const QString &collection, const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(collection); // deletes itself
    job->setKey(key);
    QString text;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    // The result is copied inside the handler because the job deletes itself once done: nothing
    // may touch it after runJob().
    QObject::connect(job, &QKeychain::Job::finished, job, [&text, &error, &errorText, job]() {
        error = job->error();
        errorText = job->errorString();
        text = job->textData();
    });
    if (!runJob(job, m_timeoutMs)) {
        qWarning() << "KeychainCredentialStore: the credential store did not answer in time";
        return QString();
    }
    if (error != QKeychain::NoError) {
        // A missing entry is an ordinary answer and is not logged, though the caller gets the same
        // null string as for a failure.
        if (error != QKeychain::EntryNotFound) {
            qWarning() << "KeychainCredentialStore: reading failed:" << errorText;
        }
        return QString();
    }
    return text;
}

bool KeychainCredentialStore::writeText(const QString &collection, const QString &key, const QString &text)
{
    auto *job = new QKeychain::WritePasswordJob(collection); // deletes itself
    job->setKey(key);
    job->setTextData(text);
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QObject::connect(job, &QKeychain::Job::finished, job, [&error, &errorText, job]() {
        error = job->error();
        errorText = job->errorString();
    });
    if (!runJob(job, m_timeoutMs)) {
        qWarning() << "KeychainCredentialStore: the credential store did not answer in time";
        // After a timeout this does not prove that nothing was saved: the job is not cancelled and
        // may still complete.
        return false;
    }
    if (error != QKeychain::NoError) {
        qWarning() << "KeychainCredentialStore: saving failed:" << errorText;
        return false;
    }
    return true;
}

bool KeychainCredentialStore::removeText(const QString &collection, const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(collection); // deletes itself
    job->setKey(key);
    QKeychain::Error error = QKeychain::OtherError;
    QObject::connect(job, &QKeychain::Job::finished, job, [&error, job]() { error = job->error(); });
    if (!runJob(job, m_timeoutMs)) {
        return false;
    }
    // An entry that was not there counts as removed, so removing twice succeeds.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace shared
