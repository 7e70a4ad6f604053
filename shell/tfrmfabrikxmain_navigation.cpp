// Navigation pane, window captions, Home and Close.
#include "shell/tfrmfabrikxmain.h"

#include "maintenance/maintenancepage.h"

#include "data/tdm.h"
#include "shell/navigationpane.h"
#include "shell/shellicons.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kx {

namespace {

struct NavItemDecl
{
    const char *caption;
    int tag;
    const char *hint;
    const char *icon;
};

struct NavGroupDecl
{
    const char *caption;
    const char *hint;
    bool expanded;
    std::vector<NavItemDecl> items;
};

const std::vector<NavGroupDecl> &navigationGroups()
{
    static const std::vector<NavGroupDecl> groups = {
        {"Standard Lists",
         "Use Standard Lists to define details of all available lists.\r\nThe Required List is "
         "Company Details where you must\r\nprovide your company information so that all the "
         "reports\r\ncan be printed with correct headers.",
         false,
         {{"My Company Details", 99, "Enter Company Details", "company"},
          {"My Customer", 10, "Enter all customer details such as Name, Address, and etc",
           "customer"},
          {"My Item", 20, "Enter your stock items or services here", "item"},
          {"My Sales Person", 30, "Your sales person details", "salesperson"},
          {"My Supplier", 40, "Enter supplier details", "supplier"},
          {"Payment Type", 50,
           "Define your type of payments such as Rental, Purchases, Sundries, and etc.", "paytype"},
          {"My Processes", 60, "", "process"},
          {"My User", 70, "", "user"}}},
        {"Reports/Maint",
         "Report corner where you can design, customize, preview and print reports.",
         true,
         {{"Report Lists", 1000, "Create, modify and print reports", "report"},
          {"Maintenance", 500, "Data source maintenance", "maintenance"},
          {"Change Password", 510, "", "password"}}},
        {"Core Function",
         "You can create Cash Bills, Invoices and Payments using the options\r\nprovided in Core "
         "Functions section.",
         true,
         {{"Cash Bill", 100, "Use Cash Bill when involve cash transactions", "cashbill"},
          {"Invoice", 200, "Manage invoices", "invoice"},
          {"Payment", 300, "Use Payment to pay your bills such as electricity, expenses, and etc",
           "payment"},
          {"Inventory (in/out)", 400, "Receive or Issue inventory in this interface",
           "inventory"}}},
        {"Work Order",
         "Work Order Management",
         true,
         {{"Process Template", 600, "Create and modify process flow", "template"},
          {"Work Order", 620, "Create and manage work order", "workorder"},
          {"Work Order Transaction", 640, "", "wotrans"}}},
    };
    return groups;
}

// Tool tips show "\r\n" breaks as plain line breaks.
QString tipText(const char *hint)
{
    return QString::fromLatin1(hint).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

void Tfrmfabrikxmain::buildNavigation()
{
    navigation = new NavigationPane(this);
    navigation->setObjectName(QStringLiteral("nbMain"));
    navigation->setMinimumWidth(190);
    for (const NavGroupDecl &g : navigationGroups()) {
        NavigationGroup *group
            = navigation->addGroup(QString::fromLatin1(g.caption), tipText(g.hint), g.expanded);
        for (const NavItemDecl &i : g.items)
            group->addItem(QString::fromLatin1(i.caption), i.tag, tipText(i.hint),
                           shellIcon(QString::fromLatin1(i.icon), 20));
    }
    // "My User" is for level 9 only (shown by the log-in).
    navigation->setItemVisible(70, false);
    connect(navigation, &NavigationPane::itemClicked, this, &Tfrmfabrikxmain::navigationItemClick);

    auto *about = navigation->aboutPage();
    auto *text = new QLabel(about);
    text->setObjectName(QStringLiteral("lblAbout"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setText(QStringLiteral(
        "<p style='font-size:13pt; font-weight:bold; color:#1d4f8f'>Fabrion Kx</p>"
        "<p>Production flow and costing for the small manufacturer.</p>"
        "<p><b>Fabrion Kx Software</b><br>12 Foundry Lane<br>Millbrook Industrial Park</p>"
        "<p>Tel: +1 555 0100<br>Fax: +1 555 0101<br>support@fabrionkx.com<br>"
        "www.fabrionkx.com</p>"));
    about->layout()->addWidget(text);
}

void Tfrmfabrikxmain::setCaption(const QString &itemCaption)
{
    setWindowTitle(QStringLiteral("Fabrion Kx - ") + itemCaption);
}

void Tfrmfabrikxmain::updateHomeButton()
{
    btnHome->setVisible(pcMain->currentIndex() == 1 && jvPageCtrl->currentIndex() != 0);
}

void Tfrmfabrikxmain::navigationItemClick(int tag)
{
    NavigationGroup *group = navigation->groupOfItem(tag);
    if (!group || !navigation->isEnabled())
        return;
    const QString caption = navigation->itemCaption(tag);
    const bool standardLists = group == navigation->groups().value(0);
    if (standardLists && tag == 99) {
        // Company details: the standard list editor of that one record, modal.
        openEditor(99, editorRequest(99));
        return;
    }
    if (tag == 510) {
        changePasswordClick();
        return;
    }
    setCaption(caption);
    if (tag == 500) {
        jvMaintenance->clearLog();
        jvPageCtrl->setCurrentIndex(2);
        if (hooks().maintenancePage)
            hooks().maintenancePage(*this);
    } else {
        showFolderInStatus();
        ShowView(tag);
    }
    updateHomeButton();
}

void Tfrmfabrikxmain::btnHomeClick()
{
    setWindowTitle(QStringLiteral("Fabrion Kx - Home"));
    dm()->dtMainHdr->close();
    jvPageCtrl->setCurrentIndex(0);
    btnHome->hide();
}

void Tfrmfabrikxmain::btnCloseClick()
{
    close();
}

QString Tfrmfabrikxmain::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? statusPanel[panel]->text() : QString();
}

} // namespace kx
