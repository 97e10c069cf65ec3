#pragma once

#include <QLayout>
#include <QList>

// A row of controls that goes on in a further line where its room is narrower than the row,
// so that every control stays whole and in view without a scroll bar: its height follows its
// width. Controls keep their own size, lines their order; the row takes no stretch.
class Gui_Helper_WrappingRow : public QLayout {
public:
    explicit Gui_Helper_WrappingRow(QWidget* parent = nullptr);
    ~Gui_Helper_WrappingRow() override;
    Gui_Helper_WrappingRow(const Gui_Helper_WrappingRow&) = delete;
    Gui_Helper_WrappingRow& operator=(const Gui_Helper_WrappingRow&) = delete;

    // Puts the controls of a row the widget's layout laid out in one line into a wrapping one,
    // in the same order with the same spacing and margins, inside that layout; the row's
    // spacers are left out. False without a layout.
    static bool wrap(QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (only measures unless place): the height they take.
    int layOut(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};
