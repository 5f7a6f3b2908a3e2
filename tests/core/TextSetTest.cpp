#include "TextSet.h"

#include <QTest>

class TextSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Through several growths: texts that are prefixes of each other, differ in their last byte
    // or hold a zero byte stay apart; each is found once inserted and inserted only once.
    void keepsEveryTextApartThroughGrowth()
    {
        TextSet set;
        QList<QByteArray> texts{QByteArray(),         "A", "AB", "ABC", QByteArray("A\0B", 3),
                                QByteArray("A\0C", 3)};
        for (int i = 0; i < 5000; ++i)
            texts << "CLAVE-" + QByteArray::number(i);
        // Longer than a block of the set's storage, alone and between short ones.
        texts << QByteArray(3 << 20, 'x') << QByteArray(3 << 20, 'x') + 'y' << "CLAVE-final";
        for (const QByteArray& text : std::as_const(texts)) {
            QVERIFY2(!set.contains(text), text.constData());
            QVERIFY(set.insert(text));
        }
        for (const QByteArray& text : std::as_const(texts)) {
            QVERIFY2(set.contains(text), text.constData());
            QVERIFY(!set.insert(text));
        }
        QCOMPARE(set.size(), texts.size());
        QVERIFY(!set.contains("CLAVE-5000"));
        QVERIFY(!set.contains("AC"));
    }

    void unicodeTextsAreExact()
    {
        TextSet set;
        set.insert(TextSet::bytesOf(QStringLiteral("Peña")));
        QVERIFY(set.contains(TextSet::bytesOf(QStringLiteral("Peña"))));
        QVERIFY(!set.contains(TextSet::bytesOf(QStringLiteral("PEÑA"))));
        QVERIFY(!set.contains(TextSet::bytesOf(QStringLiteral("Pena"))));
    }
};

QTEST_GUILESS_MAIN(TextSetTest)
#include "TextSetTest.moc"
