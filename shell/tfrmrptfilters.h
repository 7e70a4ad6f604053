#pragma once

#include <QWidget>

namespace kx {

// The form that hosts the popup panels shown from grid cells of the main window (issue,
// required material, end process, material receiving, filters and orders). It is never shown
// itself; its panels are shown in grid cells and report OK or Cancel.
class Tfrmrptfilters : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmrptfilters(QWidget *parent = nullptr);
};

} // namespace kx
