/*
 * Lays a row of panels along a QStatusBar, each showing its own text or a widget in its place, and
 * turns mouse positions into panel indexes for clicks and tool tips. PanelRect works out positions
 * from the stored widths, and painting, hit testing and widget placement all rely on it, so they
 * agree. The setters use their index unchecked, so the panel must first have been added with
 * AddPanel.
 */
#include "StatusBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace platform {

namespace {
constexpr int kGap = 2; // between two panels
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

void StatusBar::AddPanel(int width)
{
    m_panels.append({width, QString(), QString(), nullptr});
    update();
}

void StatusBar::SetPanelText(int index, const QString& text)
{
    if (m_panels[index].text == text)
        return;
    m_panels[index].text = text;
    update(PanelRect(index));
}

// A new width shifts the panels to the right of this one, so widgets are placed again and the
// whole bar is repainted.
void StatusBar::SetPanelWidth(int index, int width)
{
    if (m_panels[index].width == width)
        return;
    m_panels[index].width = width;
    placeWidgets();
    update();
}

void StatusBar::SetPanelWidget(int index, QWidget* widget)
{
    if (m_panels[index].widget == widget)
        return;
    // The old widget is only hidden; it stays a child of the bar.
    if (m_panels[index].widget)
        m_panels[index].widget->hide();
    m_panels[index].widget = widget;
    if (widget) {
        widget->setParent(this);
        placeWidgets();
        // Changing the parent hides a widget, so it is shown again, once in place.
        widget->show();
    }
    update(PanelRect(index));
}

// Inside the panel's frame.
void StatusBar::placeWidgets()
{
    for (int i = 0; i < m_panels.size(); ++i) {
        // One pixel inside the frame that paintEvent draws, which starts 2 below the top and ends
        // 1 above the bottom.
        if (m_panels[i].widget)
            m_panels[i].widget->setGeometry(PanelRect(i).adjusted(1, 3, -1, -2));
    }
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    placeWidgets();
}

// Widths 100, 50 and 80 on a bar 400 wide put the last panel at 100+2+50+2 = 154, stretched from
// 80 to 246. A negative width counts as 0, but its gap remains.
QRect StatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += qMax(0, m_panels[i].width) + kGap;
    int width = qMax(0, m_panels[index].width);
    if (index == m_panels.size() - 1)
        width = qMax(width, this->width() - left);
    return QRect(left, 0, width, height());
}

int StatusBar::PanelAt(const QPoint& point) const
{
    for (int i = 0; i < m_panels.size(); ++i) {
        if (PanelRect(i).contains(point))
            return i;
    }
    return -1;
}

void StatusBar::SetPanelToolTip(int index, const QString& toolTip)
{
    m_panels[index].toolTip = toolTip;
}

// Each panel has its own tip, shown only while the mouse stays on it.
bool StatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = PanelAt(help->pos());
        if (index >= 0 && !m_panels[index].toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_panels[index].toolTip, this, PanelRect(index));
            return true;
        }
    }
    return QStatusBar::event(event);
}

void StatusBar::mousePressEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? PanelAt(event->position().toPoint()) : -1;
    if (index >= 0)
        emit panelClicked(index);
    QStatusBar::mousePressEvent(event);
}

void StatusBar::paintEvent(QPaintEvent* event)
{
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect rect = PanelRect(i).adjusted(0, 2, 0, -1);
        if (rect.width() <= 0)
            continue;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = rect;
        frame.lineWidth = 1;
        frame.frameShape = QFrame::Panel;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        if (m_panels[i].widget)
            continue;
        painter.setClipRect(rect.adjusted(1, 1, -1, -1));
        painter.drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, m_panels[i].text);
        // Left on, the clip would cut off the next panel's frame.
        painter.setClipping(false);
    }
}

} // namespace platform
