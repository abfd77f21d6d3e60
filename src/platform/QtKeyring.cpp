/*
 * Turns QtKeychain's signal-driven write, read and delete jobs into blocking calls. run()
 * configures a job, starts it and waits in a local event loop for its finished signal or for the
 * timeout, collecting the result in an Outcome. failed() turns any error other than NoError into a
 * sentence for the caller. store, read and remove each build one job under the shared service name
 * and reduce its Outcome to a bool.
 */
#include "platform/QtKeyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// Every entry is filed under this one service name, so what store writes is what read and remove
// find.
const QString Service = QStringLiteral("Velmora");

// One job's result. answered stays false when the timer ended the wait, why holds the keychain's
// own error text, and text holds the secret a read returned.
struct Outcome
{
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString why;
    QString text;
};

// The job deletes itself once it has answered, also after we stopped waiting: the
// keyring may still call back into it then.
Outcome run(QKeychain::Job *job, const QString &key, int timeoutMs)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    Outcome outcome;
    QEventLoop loop;
    // Tied to the loop, so an answer after the timeout reaches nobody.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job *done) {
        outcome.answered = true;
        outcome.error = done->error();
        outcome.why = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome.text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // An answer given inside start() has already called quit(), and that does not stop a loop
    // entered afterwards; checking first avoids waiting out the whole timeout.
    if (!outcome.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.answered) {
        outcome.error = QKeychain::OtherError;
        // Whole seconds by integer division: 30000 ms reads as 30, and 1500 ms as 1.
        outcome.why = QStringLiteral("The keyring did not answer within %1 seconds.").arg(timeoutMs / 1000);
    }
    return outcome;
}

bool failed(const Outcome &outcome, QString *why)
{
    if (outcome.error == QKeychain::NoError)
        return false;
    if (why) {
        switch (outcome.error) {
        case QKeychain::EntryNotFound:
            *why = QStringLiteral("The keyring holds no such password.");
            break;
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
            *why = QStringLiteral("The keyring refused access.");
            break;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            *why = QStringLiteral("No keyring answers on this desktop.");
            break;
        default:
            *why = outcome.why.isEmpty() ? QStringLiteral("The keyring did not answer.")
                                         : QStringLiteral("The keyring did not answer (%1).").arg(outcome.why);
        }
    }
    return true;
}

} // namespace

bool QtKeyring::store(const QString &key, const QString &secret, QString *why)
{
    auto *job = new QKeychain::WritePasswordJob(Service);
    job->setTextData(secret);
    return !failed(run(job, key, m_timeoutMs), why);
}

bool QtKeyring::read(const QString &key, QString *secret, QString *why)
{
    const Outcome outcome = run(new QKeychain::ReadPasswordJob(Service), key, m_timeoutMs);
    if (failed(outcome, why))
        return false;
    if (secret)
        *secret = outcome.text;
    return true;
}

bool QtKeyring::remove(const QString &key, QString *why)
{
    const Outcome outcome = run(new QKeychain::DeletePasswordJob(Service), key, m_timeoutMs);
    // Deleting a key that is not there counts as success, and the || stops before failed() runs,
    // so why is left untouched.
    return outcome.error == QKeychain::EntryNotFound || !failed(outcome, why);
}
