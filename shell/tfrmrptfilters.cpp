#include "shell/tfrmrptfilters.h"

namespace kx {

Tfrmrptfilters::Tfrmrptfilters(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmrptfilters"));
}

} // namespace kx
