#include "tracking/keychaincredentialstore.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using shared::KeychainCredentialStore;

// The credential store when no session bus can be reached: no token, and never a copy of the
// secret in a file. Each call waits at most the store's timeout; without a bus the jobs fail at
// once, so even that is not reached.
class tst_KeychainUnreachable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsAsNoTokenAndKeepsNothing();

private:
    QTemporaryDir m_noBus;
};

void tst_KeychainUnreachable::initTestCase()
{
    QVERIFY(m_noBus.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QFile::encodeName(m_noBus.filePath("no-bus")));
}

void tst_KeychainUnreachable::readsAsNoTokenAndKeepsNothing()
{
    KeychainCredentialStore store(3000);
    QVERIFY(!store.writeText("Velmora", "127.0.0.1__token", "glpat-NeverOnDisk"));
    QVERIFY(store.readText("Velmora", "127.0.0.1__token").isEmpty());
    QVERIFY(store.readToken("127.0.0.1").isEmpty());

    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("glpat-NeverOnDisk"), qPrintable(file.fileName()));
    }
}

QTEST_GUILESS_MAIN(tst_KeychainUnreachable)
#include "tst_keychainunreachable.moc"
