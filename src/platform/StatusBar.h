#pragma once
// A status bar divided into panels of set widths; the last panel always
// reaches the right edge.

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        int width;
        QString text;
    };
    QVector<Panel> m_panels;
};

} // namespace platform
