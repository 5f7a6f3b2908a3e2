#include "Messages.h"

#include "RecordingOperator.h"

#include <QTest>

class MessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsGiveTheirCaptionsAndAnswers()
    {
        RecordingOperator op;
        QVERIFY(!MSG_Simple(QStringLiteral("a"), 1));
        op.queueAnswer(true);
        QVERIFY(MSG_Simple(QStringLiteral("b"), 2));
        op.queueAnswer(false);
        QVERIFY(!MSG_Simple(QStringLiteral("c"), 2));
        QVERIFY(!MSG_Simple(QStringLiteral("d"), 3));
        QVERIFY(!MSG_Simple(QStringLiteral("e"), 7));
        QCOMPARE(op.lines(), (QStringList{"Advertencia: a", "Confirmación: b", "Confirmación: c",
                                          "Información: d"}));
        QCOMPARE(op.boxes().at(0).icon, MessageIcon::Warning);
        QCOMPARE(op.boxes().at(3).icon, MessageIcon::Information);
    }
};

QTEST_GUILESS_MAIN(MessagesTest)
#include "MessagesTest.moc"
