#include "Gui_Helper_WrappingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>

// A row of controls put into a wrapping one: in a room narrower than the row every control
// still lies whole inside it, in the row's order, and the row grows in height instead of
// widening its window.
class tst_Gui_Helper_WrappingRow : public QObject {
    Q_OBJECT
private slots:
    void controlsStayInTheirRoom_data();
    void controlsStayInTheirRoom();
    void withoutLayoutNothingChanges();
};

void tst_Gui_Helper_WrappingRow::controlsStayInTheirRoom_data()
{
    QTest::addColumn<int>("percent"); // of the row's one-line width
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("wider than the row") << 150 << true;
    QTest::newRow("two thirds") << 66 << false;
    QTest::newRow("a fifth") << 20 << false;
}

void tst_Gui_Helper_WrappingRow::controlsStayInTheirRoom()
{
    QFETCH(int, percent);
    QFETCH(bool, oneLine);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picture = new QLabel(QStringLiteral("picture"), &window);
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    column->addWidget(picture, 1);
    auto* row = new QWidget(&window);
    // As a tool row below a picture is: never taller than its one line.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(2, 3, 4, 5);
    line->setSpacing(7);
    QList<QWidget*> controls;
    for (int i = 0; i < 12; ++i) {
        QWidget* control = i % 3 == 0 ? static_cast<QWidget*>(new QToolButton(row))
                                       : new QLabel(QStringLiteral("Layer %1").arg(i), row);
        line->addWidget(control);
        controls << control;
    }
    line->addStretch();
    column->addWidget(row);
    const int oneLineWidth = row->sizeHint().width();

    QVERIFY(Gui_Helper_WrappingRow::wrap(row));
    // The row's layout stays, its controls wrap inside it.
    QCOMPARE(row->layout(), line);
    QVERIFY(dynamic_cast<Gui_Helper_WrappingRow*>(controls.constFirst()->parentWidget()->layout()));
    // The row no longer makes its window wide.
    QVERIFY(window.minimumSizeHint().width() < oneLineWidth / 4);
    window.resize(oneLineWidth * percent / 100, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_VERIFY(row->width() == window.width());
    const QMargins margins(2, 3, 4, 5);
    const QRect room = row->rect().marginsRemoved(margins);
    QWidget* before = nullptr;
    for (QWidget* control : std::as_const(controls)) {
        const QRect inRow(control->mapTo(row, QPoint(0, 0)), control->size());
        QVERIFY2(room.contains(inRow),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                .arg(inRow.x())
                                .arg(inRow.y())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(room.width())
                                .arg(room.height())));
        QCOMPARE(control->size(), control->sizeHint());
        // Read as a line of text: right of the one before, or in a line below it.
        if (before)
            QVERIFY(control->x() > before->geometry().right() || control->y() > before->geometry().bottom());
        before = control;
    }
    // Controls of one line share its middle.
    const bool allInOneLine =
        std::abs(controls.constLast()->geometry().center().y() - controls.constFirst()->geometry().center().y()) <= 1;
    QCOMPARE(allInOneLine, oneLine);
    // The picture keeps the rest of the height.
    QCOMPARE(picture->geometry().bottom() + 1, row->y());
    QVERIFY(row->geometry().bottom() < window.height());
}

void tst_Gui_Helper_WrappingRow::withoutLayoutNothingChanges()
{
    QWidget row;
    QVERIFY(!Gui_Helper_WrappingRow::wrap(&row));
    QVERIFY(!Gui_Helper_WrappingRow::wrap(nullptr));
    QVERIFY(!row.layout());
}

QTEST_MAIN(tst_Gui_Helper_WrappingRow)
#include "tst_Gui_Helper_WrappingRow.moc"
