// View -> Reset Window Layout on the program started as a process, with and without a window
// manager: the panels and the page as a first start lays them out, also at the next start, and the
// window maximised as at a first start, the size it had before kept for its restore.

#include "LayoutProgramRun.h"

class tst_ProgramWindowReset : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_bus.start(), qPrintable(m_bus.error())); }
    void panelsAsAtAFirstStart_data();
    void panelsAsAtAFirstStart();
    void sizeBeforeComesBack_data();
    void sizeBeforeComesBack();
    void firstStartPlaceComesBack_data();
    void firstStartPlaceComesBack();

private:
    PrivateSessionBus m_bus;
};

namespace {

void addScreens()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    for (const QSize& screen : {kLaptop, kDesk}) {
        for (const auto windows : kWindows)
            QTest::newRow(qPrintable(ScreenOfSize::name(screen) + QLatin1Char(' ') + windowsName(windows)))
                << screen << windows;
    }
}

bool colonyShown(const QByteArray& docks)
{
    return docks.contains(" colony left ");
}

// The colony panel's width in a "docks" answer ("docks colony left 0,60 655x680 ..."); 0 where it
// is not docked on the left.
int colonyWidth(const QByteArray& docks)
{
    const QList<QByteArray> words = docks.simplified().split(' ');
    const qsizetype at = words.indexOf("colony");
    return at >= 0 && words.value(at + 1) == "left" ? words.value(at + 3).split('x').value(0).toInt() : 0;
}

} // namespace

void tst_ProgramWindowReset::panelsAsAtAFirstStart_data()
{
    addScreens();
}

// The colony panel's edge dragged far into the page, then the layout reset: the panel and the page
// stand as at a first start once the panel is open, and so at the next start.
void tst_ProgramWindowReset::panelsAsAtAFirstStart()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    const ScreenOfSize::XServer server(screen, windows);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    QByteArray firstStart;
    {
        LayoutFolder folder;
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(m_bus, server)), program.log().constData());
        QVERIFY(program.act("open colony"));
        firstStart = program.stateWhere(colonyShown, "docks");
        QVERIFY2(colonyShown(firstStart), firstStart.constData());
        program.kill();
    }
    LayoutFolder folder;
    {
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(m_bus, server)), program.log().constData());
        QVERIFY(program.act("open colony"));
        QVERIFY(colonyShown(program.stateWhere(colonyShown, "docks")));
        QVERIFY(program.act("size colony 858"));
        // The edge stands near x = 858, far from where a first start puts it.
        const auto dragged = [&](const QByteArray& docks) {
            return colonyWidth(docks) > colonyWidth(firstStart) + 100;
        };
        const QByteArray wide = program.stateWhere(dragged, "docks");
        QVERIFY2(dragged(wide), (wide + " after " + firstStart).constData());
        QVERIFY(program.act("reset"));
        QVERIFY(program.act("open colony"));
        const QByteArray reset =
            program.stateWhere([&](const QByteArray& docks) { return docks == firstStart; }, "docks");
        QCOMPARE(reset, firstStart);
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(program.startPainted(folder, folder.environment(m_bus, server)), program.log().constData());
    QVERIFY(program.act("open colony"));
    const QByteArray next = program.stateWhere([&](const QByteArray& docks) { return docks == firstStart; }, "docks");
    QCOMPARE(next, firstStart);
    program.kill();
}

void tst_ProgramWindowReset::sizeBeforeComesBack_data()
{
    addScreens();
}

// A reset maximises a window the operator had given a size of its own, as a first start shows it;
// restored, the window takes that size and place again.
void tst_ProgramWindowReset::sizeBeforeComesBack()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    const ScreenOfSize::XServer server(screen, windows);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    LayoutFolder folder;
    ProgramRun program;
    QVERIFY2(program.startPainted(folder, folder.environment(m_bus, server)), program.log().constData());
    // Restored from a first start's maximised window before it is placed: a window manager's
    // restore still on its way would undo the place.
    const auto normal = [](const QByteArray& client) { return client.startsWith("maximised 0 client "); };
    QVERIFY(program.act("unmaximise"));
    QVERIFY(normal(program.stateWhere(normal, "client")));
    // As wide as the page and the panels a first start docks beside it need at their least.
    QVERIFY(program.act("place 100 80 1240 600"));
    // The size may come before the place: the window is placed once both have come.
    const auto placedAsked = [&](const QByteArray& client) {
        return normal(client) && client.endsWith(" 100,80 1240x600 ");
    };
    const QByteArray placed = program.stateWhere(placedAsked, "client");
    QVERIFY2(placedAsked(placed), placed.constData());
    QVERIFY(program.act("reset"));
    const auto maximised = [](const QByteArray& client) { return client.startsWith("maximised 1 "); };
    QVERIFY(maximised(program.stateWhere(maximised, "client")));
    QVERIFY(program.act("unmaximise"));
    QCOMPARE(program.stateWhere([&](const QByteArray& client) { return client == placed; }, "client"), placed);
    program.kill();
}

void tst_ProgramWindowReset::firstStartPlaceComesBack_data()
{
    addScreens();
}

// A reset of a first start's window, restored afterwards: where a first start restores it, in the
// middle of the screen, not at its corner.
void tst_ProgramWindowReset::firstStartPlaceComesBack()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    const ScreenOfSize::XServer server(screen, windows);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const auto normal = [](const QByteArray& client) { return client.startsWith("maximised 0 client "); };
    QByteArray first;
    for (const bool reset : {false, true}) {
        LayoutFolder folder;
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(m_bus, server)), program.log().constData());
        if (reset)
            QVERIFY(program.act("reset"));
        QVERIFY(program.act("unmaximise"));
        // Once the manager is done restoring it: the same answer twice, the window narrower than
        // the screen (on the way it may have its normal state at the maximised size).
        QByteArray last;
        const auto asFirst = [&](const QByteArray& client) {
            const bool settled = client == last;
            last = client;
            const int width = client.simplified().split(' ').value(4).split('x').value(0).toInt();
            return settled && normal(client) && width < screen.width() && (!reset || client == first);
        };
        const QByteArray client = program.stateWhere(asFirst, "client");
        QVERIFY2(asFirst(client), (first + "| " + client).constData());
        first = client;
        program.kill();
    }
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramWindowReset>(argc, argv);
}

#include "tst_ProgramWindowReset.moc"
