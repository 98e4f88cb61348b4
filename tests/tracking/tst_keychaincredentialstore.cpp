#include "tracking/keychaincredentialstore.h"

#include <QTest>

using shared::KeychainCredentialStore;

// Runs against a real gnome-keyring in a D-Bus session of its own (see with-keyring.sh).
class tst_KeychainCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeReadReplaceRemove();
    void entriesAreSeparate();
    void tokensByHost();
};

void tst_KeychainCredentialStore::writeReadReplaceRemove()
{
    KeychainCredentialStore store;
    QVERIFY(store.readText("Velmora", "missing__token").isEmpty());

    QVERIFY(store.writeText("Velmora", "127.0.0.1__token", "glpat-first"));
    QCOMPARE(store.readText("Velmora", "127.0.0.1__token"), QStringLiteral("glpat-first"));
    QVERIFY(store.writeText("Velmora", "127.0.0.1__token", "glpat-second"));
    QCOMPARE(store.readText("Velmora", "127.0.0.1__token"), QStringLiteral("glpat-second"));

    // A second store object sees what the first saved: it is the platform's store.
    KeychainCredentialStore other;
    QCOMPARE(other.readText("Velmora", "127.0.0.1__token"), QStringLiteral("glpat-second"));

    QVERIFY(store.removeText("Velmora", "127.0.0.1__token"));
    QVERIFY(store.readText("Velmora", "127.0.0.1__token").isEmpty());
    QVERIFY(store.removeText("Velmora", "127.0.0.1__token"));
}

void tst_KeychainCredentialStore::entriesAreSeparate()
{
    KeychainCredentialStore store;
    QVERIFY(store.writeText("Velmora", "a__token", "A"));
    QVERIFY(store.writeText("Velmora", "b__token", "B"));
    QVERIFY(store.writeText("Other", "a__token", "other collection"));
    QCOMPARE(store.readText("Velmora", "a__token"), QStringLiteral("A"));
    QCOMPARE(store.readText("Velmora", "b__token"), QStringLiteral("B"));
    QCOMPARE(store.readText("Other", "a__token"), QStringLiteral("other collection"));
}

void tst_KeychainCredentialStore::tokensByHost()
{
    KeychainCredentialStore store;
    QVERIFY(store.saveToken("127.0.0.1", "glpat-host"));
    QCOMPARE(store.readText("Velmora", "127.0.0.1__token"), QStringLiteral("glpat-host"));
    QCOMPARE(store.readToken("127.0.0.1"), QStringLiteral("glpat-host"));
    QVERIFY(store.readToken("localhost").isEmpty());
}

QTEST_GUILESS_MAIN(tst_KeychainCredentialStore)
#include "tst_keychaincredentialstore.moc"
