#include "tracking/credentialwidget.h"
#include "tracking/widgetbar.h"

#include "urlcatcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using tracecommon::CredentialWidget;

class tst_CredentialWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form();
    void buttonFollowsTyping();
    void settersLeaveEqualFields();
    // Qt Test pairs this with tokenPage() by the _data suffix, so the two names must change
    // together.
    void tokenPage_data();
    void tokenPage();
    void widgetBar();

private:
    // The name must be that of an existing line edit: findChild() gives null otherwise, and the
    // callers use the pointer directly.
    static QLineEdit *field(CredentialWidget &widget, const char *name)
    {
        return widget.findChild<QLineEdit *>(QLatin1String(name));
    }
};

void tst_CredentialWidget::form()
{
    CredentialWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("tracecommon__CredentialWidget"));
    QCOMPARE(widget.findChild<QLabel *>("urlLabel")->text(), QStringLiteral("Gitlab project url"));
    QCOMPARE(widget.findChild<QLabel *>("tokenLabel")->text(), QStringLiteral("Personal Token"));
    QCOMPARE(widget.findChild<QPushButton *>("createTokenButton")->text(), QStringLiteral("Tokens ..."));
    QCOMPARE(field(widget, "tokenLineEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(field(widget, "urlLineEdit")->toolTip(),
            QStringLiteral("Set the Gitlab server URL including the project path"));
    QCOMPARE(widget.findChild<QLabel *>("tokenLabel")->toolTip(),
            QStringLiteral("To create a personal access token, go to  Profile > Preferences > Access Tokens \n in "
                           "your gitlab server"));
    QCOMPARE(field(widget, "tokenLineEdit")->toolTip(), widget.findChild<QLabel *>("tokenLabel")->toolTip());
}

void tst_CredentialWidget::buttonFollowsTyping()
{
    CredentialWidget widget;
    widget.show();
    auto *button = widget.findChild<QPushButton *>("createTokenButton");
    QLineEdit *url = field(widget, "urlLineEdit");
    // Counts finished edits only: it has to stay at 0 through all the typing below and reach 1
    // with Return.
    QSignalSpy finished(&widget, &CredentialWidget::urlChanged);
    QVERIFY(button->isEnabled());

    url->setFocus();
    QTest::keyClicks(url, "https://127.0.0.1/g/p");
    QVERIFY(button->isEnabled());
    QCOMPARE(finished.size(), 0);
    // Selecting everything lets a single Backspace empty the field, the one state here in which
    // the button is disabled.
    url->selectAll();
    QTest::keyClick(url, Qt::Key_Backspace);
    QVERIFY(!button->isEnabled());
    QTest::keyClicks(url, "https://127.0.0.1/g/q");
    QVERIFY(button->isEnabled());
    QCOMPARE(finished.size(), 0);
    QTest::keyClick(url, Qt::Key_Return);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(widget.url(), QUrl("https://127.0.0.1/g/q"));

    QSignalSpy tokenFinished(&widget, &CredentialWidget::tokenChanged);
    QTest::keyClicks(field(widget, "tokenLineEdit"), "secret");
    QCOMPARE(tokenFinished.size(), 0);
    QTest::keyClick(field(widget, "tokenLineEdit"), Qt::Key_Return);
    QCOMPARE(tokenFinished.size(), 1);
    QCOMPARE(widget.token(), QStringLiteral("secret"));
}

void tst_CredentialWidget::settersLeaveEqualFields()
{
    CredentialWidget widget;
    QSignalSpy urlEdits(field(widget, "urlLineEdit"), &QLineEdit::textChanged);
    QSignalSpy tokenEdits(field(widget, "tokenLineEdit"), &QLineEdit::textChanged);

    widget.setUrl(QUrl("https://127.0.0.1/team/alpha"));
    widget.setUrl(QUrl("https://127.0.0.1/team/alpha"));
    QCOMPARE(urlEdits.size(), 1);
    widget.setToken("abc");
    widget.setToken("abc");
    QCOMPARE(tokenEdits.size(), 1);
    // Differs from "abc" in case alone and still counts as a change, so tokens have to be compared
    // case-sensitively.
    widget.setToken("ABC");
    QCOMPARE(tokenEdits.size(), 2);

    // An equal text does not re-evaluate the button.
    auto *button = widget.findChild<QPushButton *>("createTokenButton");
    // The field holds a URL, so a re-evaluation would enable the button again; switching it off by
    // hand makes that visible.
    button->setEnabled(false);
    widget.setUrl(QUrl("https://127.0.0.1/team/alpha"));
    QVERIFY(!button->isEnabled());
}

void tst_CredentialWidget::tokenPage_data()
{
    QTest::addColumn<QString>("projectUrl");
    // An empty URL means that the click must open nothing.
    QTest::addColumn<QUrl>("page");

    // Only scheme, host and port survive: /group/sub/project gives way as a whole to
    // /-/profile/personal_access_tokens, while 8443 stays.
    QTest::newRow("project in a subgroup, port kept")
            << "https://127.0.0.1:8443/group/sub/project"
            << QUrl("https://127.0.0.1:8443/-/profile/personal_access_tokens");
    QTest::newRow("http stays http") << "http://localhost/p"
                                     << QUrl("http://localhost/-/profile/personal_access_tokens");
    // The field may hold a document's URL: only a web page is handed to the browser.
    QTest::newRow("file scheme opens nothing") << "file:///home/user/project" << QUrl();
    QTest::newRow("script scheme opens nothing") << "javascript:alert(1)" << QUrl();
}

void tst_CredentialWidget::tokenPage()
{
    QFETCH(QString, projectUrl);
    QFETCH(QUrl, page);

    UrlCatcher browser;
    CredentialWidget widget;
    // Set on the field itself, not through setUrl(), so the text arrives as a user would enter it.
    field(widget, "urlLineEdit")->setText(projectUrl);
    QTest::mouseClick(widget.findChild<QPushButton *>("createTokenButton"), Qt::LeftButton);
    // Comparing whole lists also fails if one click opens the page twice.
    QCOMPARE(browser.opened, page.isEmpty() ? QList<QUrl>() : QList<QUrl> { page });
}

void tst_CredentialWidget::widgetBar()
{
    tracecommon::WidgetBar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("tracecommon__WidgetBar"));
    QCOMPARE(bar.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(bar.widgetResizable());
    auto *first = new QPushButton("first");
    auto *second = new QPushButton("second");
    bar.addWidget(first);
    bar.addWidget(second);
    auto *layout = qobject_cast<QHBoxLayout *>(bar.widget()->layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(first), 0);
    QCOMPARE(layout->indexOf(second), 1);
    QCOMPARE(first->parentWidget(), bar.widget());
    // A thin strip: the scroll area's own hints would reserve room for both scroll bars.
    bar.resize(600, bar.sizeHint().height());
    // With 600 pixels of width, the bar may add less than 10 pixels to the button's height.
    QVERIFY2(bar.sizeHint().height() < first->sizeHint().height() + 10,
            qPrintable(QString::number(bar.sizeHint().height())));
    QCOMPARE(bar.minimumSizeHint().height(), bar.sizeHint().height());
    // At 20 pixels the buttons no longer fit, so the hint, which depends on the current width,
    // must grow to make room for the horizontal scroll bar.
    bar.resize(20, bar.sizeHint().height());
    QVERIFY(bar.sizeHint().height() > first->sizeHint().height() + 5);
    // Deleting a widget takes its item out of the layout; the one left is the second button, so
    // the bar adds no spacer of its own.
    delete first;
    QCOMPARE(layout->count(), 1);
}

QTEST_MAIN(tst_CredentialWidget)
#include "tst_credentialwidget.moc"
