/*
 * Copies page geometry between a report and a page setup dialog. PageSettings reads paper, size,
 * orientation and margins from a ReportPage. It writes them to every page of a ReportDocument only
 * after a probe page shows a positive printable area. PageSetupDialog is a form: a paper combo,
 * width and height boxes, orientation radio buttons and four margin boxes. setSettings fills the
 * form and settings() reads it back. cbPaperChange keeps the size boxes matched to the chosen
 * paper and makes them editable only for "Custom".
 */
#include "reports/engine/ui/pagesetupdialog.h"

#include "reports/engine/reportdocument.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx {

PageSettings PageSettings::of(const ReportPage &page)
{
    PageSettings s;
    s.paper = page.paper;
    s.width = page.paperWidth;
    s.height = page.paperHeight;
    s.landscape = page.landscape;
    s.margins = page.margins;
    return s;
}

bool PageSettings::applyTo(ReportDocument &doc) const
{
    // The probe carries only the geometry, enough for ReportPage to compute the printable area
    // from it.
    ReportPage probe;
    probe.paperWidth = width;
    probe.paperHeight = height;
    probe.landscape = landscape;
    probe.margins = margins;
    // E.g. a 210 mm wide page with 110 mm left and right margins leaves a negative width, so false
    // is returned and the document is untouched.
    if (probe.printable().width() <= 0 || probe.printable().height() <= 0)
        return false;
    // Pages change only after the check, so no page is left half updated.
    for (auto &p : doc.pages) {
        p->paper = paper;
        p->paperWidth = width;
        p->paperHeight = height;
        p->landscape = landscape;
        p->margins = margins;
    }
    return true;
}

namespace {

// Every length box takes 0 to `max` millimetres with one decimal.
QDoubleSpinBox *lengthBox(QWidget *parent, const QString &name, double max)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Page Setup"));

    auto *paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto *paperForm = new QFormLayout(paperBox);
    cbPaper = new QComboBox(paperBox);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    cbPaper->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                       QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("Legal"),
                       QStringLiteral("Custom")});
    // Paper sides range from 10 to 2000 mm; the margins below go up to 500 mm.
    cePaperWidth = lengthBox(paperBox, QStringLiteral("cePaperWidth"), 2000);
    cePaperHeight = lengthBox(paperBox, QStringLiteral("cePaperHeight"), 2000);
    cePaperWidth->setMinimum(10);
    cePaperHeight->setMinimum(10);
    paperForm->addRow(QStringLiteral("Size"), cbPaper);
    paperForm->addRow(QStringLiteral("Width"), cePaperWidth);
    paperForm->addRow(QStringLiteral("Height"), cePaperHeight);

    auto *orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto *orientationLayout = new QHBoxLayout(orientationBox);
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), orientationBox);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), orientationBox);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);

    auto *marginBox = new QGroupBox(QStringLiteral("Margins"), this);
    auto *marginForm = new QFormLayout(marginBox);
    ceMarginLeft = lengthBox(marginBox, QStringLiteral("ceMarginLeft"), 500);
    ceMarginTop = lengthBox(marginBox, QStringLiteral("ceMarginTop"), 500);
    ceMarginRight = lengthBox(marginBox, QStringLiteral("ceMarginRight"), 500);
    ceMarginBottom = lengthBox(marginBox, QStringLiteral("ceMarginBottom"), 500);
    marginForm->addRow(QStringLiteral("Left"), ceMarginLeft);
    marginForm->addRow(QStringLiteral("Top"), ceMarginTop);
    marginForm->addRow(QStringLiteral("Right"), ceMarginRight);
    marginForm->addRow(QStringLiteral("Bottom"), ceMarginBottom);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    // Connected before the defaults are set, so a change of paper from here on also updates the
    // size boxes.
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::cbPaperChange);
    // The defaults: A4, 210 by 297 mm, portrait, 10 mm margins.
    setSettings(PageSettings());
}

void PageSetupDialog::cbPaperChange()
{
    // Only the "Custom" entry lets the size be typed in.
    const bool custom = cbPaper->currentText() == QLatin1String("Custom");
    cePaperWidth->setEnabled(custom);
    cePaperHeight->setEnabled(custom);
    ReportPage probe;
    // A probe page supplies the standard size of a named paper; if setPaper does not know the
    // name, the boxes keep their values.
    if (!custom && probe.setPaper(cbPaper->currentText())) {
        cePaperWidth->setValue(probe.paperWidth);
        cePaperHeight->setValue(probe.paperHeight);
    }
}

void PageSetupDialog::setSettings(const PageSettings &s)
{
    // A paper name that is not in the list selects "Custom", so its stored size stays editable.
    const int index = cbPaper->findText(s.paper);
    cbPaper->setCurrentIndex(index >= 0 ? index : cbPaper->findText(QStringLiteral("Custom")));
    // Called directly because setCurrentIndex emits nothing when the index does not change. The
    // size it sets is then overwritten by the stored width and height, so those win even for a
    // named paper.
    cbPaperChange();
    cePaperWidth->setValue(s.width);
    cePaperHeight->setValue(s.height);
    rbPortrait->setChecked(!s.landscape);
    rbLandscape->setChecked(s.landscape);
    ceMarginLeft->setValue(s.margins.left());
    ceMarginTop->setValue(s.margins.top());
    ceMarginRight->setValue(s.margins.right());
    ceMarginBottom->setValue(s.margins.bottom());
}

PageSettings PageSetupDialog::settings() const
{
    PageSettings s;
    // The paper is stored as the combo's text, e.g. "Custom".
    s.paper = cbPaper->currentText();
    s.width = cePaperWidth->value();
    s.height = cePaperHeight->value();
    s.landscape = rbLandscape->isChecked();
    s.margins = QMarginsF(ceMarginLeft->value(), ceMarginTop->value(), ceMarginRight->value(),
                          ceMarginBottom->value());
    return s;
}

} // namespace kx
