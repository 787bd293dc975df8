// The desktop program run as a process: the options that end without a
// window, a display that cannot be reached, and --screenshot.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

// Starts the built zemra binary as a child process and judges it from outside, by its exit, its
// output and the picture it leaves. The table-driven test takes its cases from its data function,
// where "@" stands for the picture's path, known once the case has made its temporary directory.
// Each child gets a configuration directory inside that directory, so the user's settings stay out
// and a settings file it writes can be found. The last test runs the program twice on one
// configuration directory, first without a settings file, then with a prepared one.
class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void screenshotIgnoresUserSettings();
};

static QString example(const char *name)
{
    return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(name);
}

void TestProgram::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display"); // "-": the offscreen platform; else DISPLAY without a platform
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a piece of standard output or error
    QTest::addColumn<QSize>("picture");   // the screenshot's size; invalid: none written

    const QStringList sources{example("shop-base.zmx"), example("shop-reference.zmx")};
    // The cases on ":97" rely on no display answering there. Help and version must still exit with
    // 0, so they have to be handled before a display is needed.
    QTest::newRow("help") << QStringList{"--help"} << ":97" << 0 << "Usage: zemra" << QSize();
    QTest::newRow("version") << QStringList{"--version"} << ":97" << 0 << "zemra 2.1.0.0" << QSize();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "-" << 1 << "Unknown option \"--bogus\"" << QSize();
    QTest::newRow("display not reachable") << sources << ":97" << 1 << "cannot reach the display \":97\""
                                           << QSize();
    // The same unreachable display as the case above, but exit code 0: taking a screenshot must
    // not depend on DISPLAY.
    QTest::newRow("screenshot") << (QStringList{"--screenshot", "@", "--size", "760x560", "--focus", "dbo.Product"}
                                    + sources)
                                << ":97" << 0 << "" << QSize(760, 560);
    // The empty output text is contained in whatever the program prints, so this case rests on the
    // exit code and the picture's size.
    QTest::newRow("screenshot, default size") << (QStringList{"--screenshot", "@"} + sources) << "-" << 0 << ""
                                              << QSize(1280, 800);
    QTest::newRow("screenshot of an unknown object")
        << (QStringList{"--screenshot", "@", "--focus", "dbo.NoSuchThing"} + sources) << "-" << 1
        << "No object \"dbo.NoSuchThing\"" << QSize();
    QTest::newRow("screenshot of a broken file")
        << QStringList{"--screenshot", "@", QStringLiteral(ZEMRA_TEST_DATA "/broken.zmx")} << "-" << 1 << "zemra: "
        << QSize();
    QTest::newRow("size without screenshot") << (QStringList{"--size", "760x560"} + sources) << "-" << 1
                                             << "--size and --focus go with --screenshot" << QSize();
}

void TestProgram::run()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QSize, picture);
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    for (QString &a : args)
        if (a == QLatin1String("@"))
            a = png;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited platform or Wayland session would otherwise decide where the child opens its
    // window, and the unreachable-display case could succeed on a developer's desktop.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    if (display == QLatin1String("-"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.insert("DISPLAY", display);
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra"), args);
    // False when the program could not be started as well as when it is still running after a
    // minute.
    QVERIFY(p.waitForFinished(60000));
    const QString all = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(all.contains(output), qPrintable(all));
    // A file that is missing or unreadable gives a null image of size 0x0, so an invalid expected
    // size becomes 0x0 here and demands that no picture was left.
    QCOMPARE(QImage(png).size(), picture.isValid() ? picture : QSize(0, 0));
    QVERIFY(!QFile::exists(dir.filePath("config/Zemra/zemra.ini")));
}

// A screenshot is the same whatever window state the user's settings
// file holds, and leaves the file as it was.
void TestProgram::screenshotIgnoresUserSettings()
{
    QTemporaryDir dir;
    const auto shoot = [&](const QString &png) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra"),
                {"--screenshot", png, "--size", "760x560", "--focus", "dbo.Product", example("shop-base.zmx"),
                 example("shop-reference.zmx")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    };
    const QString plain = dir.filePath("plain.png"), seeded = dir.filePath("seeded.png");
    shoot(plain);
    const QString ini = dir.filePath("config/Zemra/zemra.ini");
    // The first run must not create the file, or the second would not start from the seeded values
    // alone.
    QVERIFY(!QFile::exists(ini));
    QSplitter split(Qt::Vertical);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(100, 500);
    split.setSizes({60, 440});
    {
        // QSettings writes its changes at the latest in its destructor; the inner scope ends
        // before the file is read back, so the bytes kept for comparison are complete.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Window/GridSplit", split.saveState());
        s.setValue("Window/GridColumns/Shared.Name", 400);
        s.setValue("Window/GridSortColumn", "Shared.Name");
        s.setValue("Window/GridSortDescending", true);
    }
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    shoot(seeded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    const QImage a(plain), b(seeded);
    // Two null images compare equal, so the comparison below would pass with no pictures at all.
    QVERIFY(!a.isNull());
    QCOMPARE(a, b);
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
