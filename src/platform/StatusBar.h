#pragma once
// A status bar divided into panels of set widths; the last panel always
// reaches the right edge.

#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QVector>

namespace platform {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    void AddPanel(int width);
    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const { return m_panels.at(index).text; }
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const { return m_panels.at(index).width; }
    void SetPanelWidth(int index, int width);
    // Where a panel stands on the bar.
    QRect PanelRect(int index) const;
    // The panel at a point of the bar, or -1 between and outside panels.
    int PanelAt(const QPoint& point) const;
    QString PanelToolTip(int index) const { return m_panels.at(index).toolTip; }
    void SetPanelToolTip(int index, const QString& toolTip);
    // A widget shown over a panel instead of its text (a progress bar), or
    // none; the bar takes it as its child and keeps it over the panel.
    void SetPanelWidget(int index, QWidget* widget);

signals:
    void panelClicked(int index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Panel {
        int width;
        QString text;
        QString toolTip;
        QPointer<QWidget> widget;
    };
    void placeWidgets();
    QVector<Panel> m_panels;
};

} // namespace platform
