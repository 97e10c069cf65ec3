#include "DemoTruth.h"
#include "MainWindowFixture.h"
#include "ProgramWindows.h"
#include "ScreenChecks.h"
#include "WindowScreenKeeper.h"
#include "ui_MainWindowGui.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

#include <algorithm>

using namespace MainWindowFixture;


namespace {

// Where a shown window lies against the available area of its screen; empty when within.
// A window squeezed below the least size its content needs does not fit either: its content
// is cut off.
QString outside(QWidget* window)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = ScreenChecks::frameOf(window);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (available.contains(frame) && window->width() >= least.width() && window->height() >= least.height())
        return QString();
    return QStringLiteral("%1 at %2,%3 %4x%5 (needs %6x%7) on %8x%9")
        .arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(least.width())
        .arg(least.height())
        .arg(available.width())
        .arg(available.height());
}

// The shown buttons of a window that do not lie whole on the available area of its screen:
// below a window manager's title bar a window as high as the screen has its lowest row beyond
// the screen's edge.
QString buttonsOff(QWidget* window)
{
    const QRect available = window->screen()->availableGeometry();
    QStringList off;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Of tabbed docks only the one in front shows its buttons.
        if (!button->isVisible() || button->window() != window || button->visibleRegion().isEmpty())
            continue;
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!available.contains(place))
            off << QStringLiteral("\"%1\" at %2,%3 %4x%5")
                       .arg(button->text().isEmpty() ? button->objectName() : button->text())
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    }
    if (off.isEmpty())
        return QString();
    return QStringLiteral("%1: buttons off the screen of %2x%3: %4")
        .arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(available.width())
        .arg(available.height())
        .arg(off.join(QStringLiteral(", ")));
}

// The headers of a window's shown tables cut short: a column narrower than its header's text.
QString cutHeaders(QWidget* window)
{
    QStringList cut;
    for (const QTreeView* table : window->findChildren<QTreeView*>()) {
        if (!table->isVisible())
            continue;
        const QHeaderView* header = table->header();
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column) && header->sectionSize(column) < header->sectionSizeHint(column))
                cut << QStringLiteral("%1 \"%2\" %3 px of %4")
                           .arg(table->objectName(),
                                table->model()->headerData(column, Qt::Horizontal).toString())
                           .arg(header->sectionSize(column))
                           .arg(header->sectionSizeHint(column));
        }
    }
    return cut.isEmpty() ? QString() : QStringLiteral("headers cut: ") + cut.join(QStringLiteral(", "));
}

// Where a dialog lies off the middle of the window it belongs to, or of the screen where that
// window is hidden, further than it must to lie on the screen; empty when it does not.
QString offCentre(QWidget* dialog)
{
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QRect available = (owner ? owner->screen() : dialog->screen())->availableGeometry();
    const QRect frame = ScreenChecks::frameOf(dialog);
    QRect expected(QPoint(), frame.size());
    expected.moveCenter(owner && owner->isVisible() ? ScreenChecks::frameOf(owner).center() : available.center());
    // Where no window manager frames it, room for a frame of the usual size is left.
    const QRect room =
        frame.size() == dialog->size() ? available.marginsRemoved(WindowScreenKeeper::usualFrame()) : available;
    expected.moveRight(std::min(expected.right(), room.right()));
    expected.moveBottom(std::min(expected.bottom(), room.bottom()));
    expected.moveLeft(std::max(expected.left(), room.left()));
    expected.moveTop(std::max(expected.top(), room.top()));
    // Centres of odd sizes differ by a pixel.
    if ((frame.topLeft() - expected.topLeft()).manhattanLength() <= 2)
        return QString();
    return QStringLiteral("%1 at %2,%3, centred at %4,%5")
        .arg(QString::fromLatin1(dialog->metaObject()->className()))
        .arg(frame.x())
        .arg(frame.y())
        .arg(expected.x())
        .arg(expected.y());
}

// A title a window manager cuts short: wider, in bold, than its bar leaves beside an icon and
// three buttons as wide as the bar is high (where no manager frames it, a bar of the usual
// height).
QString titleCut(QWidget* window)
{
    if (window->windowTitle().isEmpty())
        return QString();
    const QRect frame = ScreenChecks::frameOf(window);
    const int bar = frame.size() == window->size() ? WindowScreenKeeper::usualFrame().top()
                                                   : window->geometry().top() - frame.top();
    QFont font = window->font();
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * bar;
    if (frame.width() >= needed)
        return QString();
    return QStringLiteral("title \"%1\" cut: %2 px of %3").arg(window->windowTitle()).arg(frame.width()).arg(needed);
}

// What does not fit of a shown window: the window itself, its buttons, its title; a dialog
// off the middle of its window.
QString misfit(QWidget* window)
{
    QString where = outside(window);
    if (where.isEmpty())
        where = buttonsOff(window);
    if (where.isEmpty())
        where = titleCut(window);
    if (where.isEmpty() && qobject_cast<QDialog*>(window))
        where = offCentre(window);
    return where;
}

// What does not fit once what follows a frame (the window fitted again by it) is done.
QString settledMisfit(QWidget* window)
{
    return QTest::qWaitFor([window] { return misfit(window).isEmpty(); }, 5000) ? QString() : misfit(window);
}

// A shown window as the operator gets it: exposed, and where a window manager frames the
// program's windows, with the frame it gets once it is mapped. Empty when so.
QString shownAsOperatorsSeeIt(QWidget* window, ScreenOfSize::Windows windows)
{
    const QString name = QString::fromLatin1(window->metaObject()->className());
    if (!QTest::qWaitForWindowExposed(window, 20000))
        return name + QStringLiteral(" not shown");
    if (windows == ScreenOfSize::Windows::Framed
        && !QTest::qWaitFor([window] { return ScreenChecks::frameOf(window).size() != window->size(); }, 20000))
        return name + QStringLiteral(" got no frame");
    return QString();
}

// Shows the window as the program would, and tells where it does not fit.
QString showAndMeasure(QWidget* window, ScreenOfSize::Windows windows)
{
    window->show();
    if (const QString failure = shownAsOperatorsSeeIt(window, windows); !failure.isEmpty())
        return failure;
    QString result = settledMisfit(window);
    if (result.isEmpty())
        result = cutHeaders(window);
    window->hide();
    return result;
}

QString plainText(const QString& text)
{
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The box the program shows for a request: within the screen, with the whole text readable.
QString showBox(const MessageBox_Helper::Request& request, ScreenOfSize::Windows windows)
{
    const std::unique_ptr<QDialog> box = MessageBox_Helper::createBox(request);
    box->show();
    if (const QString failure = shownAsOperatorsSeeIt(box.get(), windows); !failure.isEmpty())
        return failure;
    if (const QString where = settledMisfit(box.get()); !where.isEmpty())
        return where;
    if (auto* message = qobject_cast<QMessageBox*>(box.get()))
        return message->text() == request.text ? QString() : QStringLiteral("text cut");
    auto* view = box->findChild<QTextBrowser*>();
    if (!view || view->toPlainText() != plainText(request.text))
        return QStringLiteral("text cut");
    return QString();
}

const QMap<QString, ProgramWindows::Opening>& openings()
{
    static const QMap<QString, ProgramWindows::Opening> all = [] {
        QMap<QString, ProgramWindows::Opening> openings = ProgramWindows::dialogs();
        openings.insert(QStringLiteral("main window"), [](MainWindowGui& window) { window.startShow(); });
        openings.insert(QStringLiteral("system information"), [](MainWindowGui& window) {
            window.form()->m_QAction_Menubar_Help_SystemInformation->trigger();
        });
        openings.insert(QStringLiteral("about"),
                        [](MainWindowGui& window) { window.form()->m_QAction_Menubar_Help_About->trigger(); });
        // The browser on a stored rack of one container: its container list has values.
        openings.insert(QStringLiteral("colony results browser, Petri dish stored"), [](MainWindowGui& window) {
            window.form()->m_QAction_Toolbar_Colony_Demo_PetriPlate->trigger();
            QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
            int rack = -1;
            QCOMPARE(window.AnalyseColonies_SaveResult(false, QStringLiteral("PETRI-1"), QString(), rack),
                     Errors::Type_Error(0));
            window.form()->m_QAction_Menubar_PictureFromDatabase->trigger();
        });
        openings.insert(QStringLiteral("description before a save"), [](MainWindowGui& window) {
            window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
            QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
            window.form()->m_QAction_Menubar_Analyse_Database_Save->trigger();
        });
        return openings;
    }();
    return all;
}

} // namespace

// Every window of the program fits the available area of the screen it opens on, on the
// screens operators have (each row on a screen of its size), with its buttons on the screen,
// also below a window manager's title bar; what is longer scrolls inside it.
class tst_WindowsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void tst_WindowsOnScreen::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    QTest::addColumn<QString>("form");
    const QList<QPair<ScreenOfSize::Windows, QString>> kinds{{ScreenOfSize::Windows::Unmanaged, QString()},
                                                             {ScreenOfSize::Windows::Framed, QStringLiteral(" framed")}};
    for (const QSize& screen : ScreenOfSize::sizes()) {
        for (const auto& [windows, suffix] : kinds) {
            for (const QString& form : openings().keys())
                QTest::newRow(qPrintable(ScreenOfSize::name(screen) + suffix + QLatin1Char(' ') + form))
                    << screen << windows << form;
        }
    }
}

void tst_WindowsOnScreen::fitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(QString, form);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    QStringList misfits;
    int shown = 0;
    answers.dialog = [&](QDialog* dialog) {
        ++shown;
        if (const QString where = showAndMeasure(dialog, windows); !where.isEmpty())
            misfits << where;
        return int(QDialog::Rejected);
    };

    openings().value(form)(window);
    if (window.isVisible()) {
        ++shown;
        if (const QString failure = shownAsOperatorsSeeIt(&window, windows); !failure.isEmpty())
            misfits << failure;
        if (const QString where = settledMisfit(&window); !where.isEmpty())
            misfits << where;
    }
    for (const MessageBox_Helper::Request& box : std::as_const(answers.boxes)) {
        ++shown;
        if (const QString where = showBox(box, windows); !where.isEmpty())
            misfits << box.title + QStringLiteral(": ") + where;
    }
    QCOMPARE(shown, 1);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_WindowsOnScreen)
#include "tst_WindowsOnScreen.moc"
