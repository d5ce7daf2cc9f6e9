// The model check of the window and its editor: a few short runs of random
// editing, conversion and file commands, each compared step by step with a
// byte-string model of the document. bench/model_check runs longer ones.

#include "ModelCheck.h"
#include "platform/Application.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class TestModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        platform::Application::SetTitle(QStringLiteral("Talvex"));
        // The toolkit's own file dialogs, which the tests can drive.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    void randomRuns_data();
    void randomRuns();
};

void TestModel::randomRuns_data()
{
    QTest::addColumn<quint64>("startValue");
    for (const quint64 start : {1ull, 2ull, 3ull, 4ull, 5ull})
        QTest::addRow("start value %llu", start) << start;
}

void TestModel::randomRuns()
{
    QFETCH(quint64, startValue);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const modelcheck::Outcome outcome = modelcheck::Run(startValue, 300, folder.path());
    if (!outcome.passed) // in full: the test log cuts long messages short
        std::fprintf(stderr, "%s", qPrintable(outcome.report));
    QVERIFY2(outcome.passed, qPrintable(outcome.report.section(QLatin1Char('\n'), 0, 0)));
    QCOMPARE(outcome.stepsRun, 300);
}

QTEST_MAIN(TestModel)
#include "test_model.moc"
