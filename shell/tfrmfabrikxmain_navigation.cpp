// Navigation pane, window captions, Home and Close.
#include "shell/tfrmfabrikxmain.h"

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

// One navigation entry: caption, view tag, tool-tip hint, and the icon name passed to shellIcon.
struct NavItemDecl
{
    const char *caption;
    ViewTag tag;
    const char *hint;
    const char *icon;
};

// One pane group, with its hint, its starting expanded state and its items in display order.
struct NavGroupDecl
{
    const char *caption;
    const char *hint;
    bool expanded;
    std::vector<NavItemDecl> items;
};

// A function-local static, built once on the first call. The order of groups and items here is
// their order in the pane. Hints may hold "\r\n", which tipText converts.
const std::vector<NavGroupDecl> &navigationGroups()
{
    static const std::vector<NavGroupDecl> groups = {
        {"Standard Lists",
         "Use Standard Lists to define details of all available lists.\r\nThe Required List is "
         "Company Details where you must\r\nprovide your company information so that all the "
         "reports\r\ncan be printed with correct headers.",
         false,
         {{"My Company Details", ViewTag::CompanyDetails, "Enter Company Details", "company"},
          {"My Customer", ViewTag::Customers,
           "Enter all customer details such as Name, Address, and etc", "customer"},
          {"My Item", ViewTag::Items, "Enter your stock items or services here", "item"},
          {"My Sales Person", ViewTag::SalesPersons, "Your sales person details", "salesperson"},
          {"My Supplier", ViewTag::Suppliers, "Enter supplier details", "supplier"},
          {"Payment Type", ViewTag::PaymentTypes,
           "Define your type of payments such as Rental, Purchases, Sundries, and etc.", "paytype"},
          {"My Processes", ViewTag::Processes, "", "process"},
          {"My User", ViewTag::Users, "", "user"}}},
        {"Reports/Maint",
         "Report corner where you can design, customize, preview and print reports.",
         true,
         {{"Report Lists", ViewTag::ReportTitles, "Create, modify and print reports", "report"},
          {"Maintenance", ViewTag::Maintenance, "Data source maintenance", "maintenance"},
          {"Change Password", ViewTag::ChangePassword, "", "password"}}},
        {"Core Function",
         "You can create Cash Bills, Invoices and Payments using the options\r\nprovided in Core "
         "Functions section.",
         true,
         {{"Cash Bill", ViewTag::CashBills, "Use Cash Bill when involve cash transactions",
           "cashbill"},
          {"Invoice", ViewTag::Invoices, "Manage invoices", "invoice"},
          {"Payment", ViewTag::Payments,
           "Use Payment to pay your bills such as electricity, expenses, and etc", "payment"},
          {"Inventory (in/out)", ViewTag::ItemReceiving,
           "Receive or Issue inventory in this interface", "inventory"}}},
        {"Work Order",
         "Work Order Management",
         true,
         {{"Process Template", ViewTag::ProcessTemplates, "Create and modify process flow",
           "template"},
          {"Work Order", ViewTag::WorkOrders, "Create and manage work order", "workorder"},
          {"Work Order Transaction", ViewTag::WorkOrderTransactions, "", "wotrans"}}},
    };
    return groups;
}

// Tool tips show "\r\n" breaks as plain line breaks.
QString tipText(const char *hint)
{
    // The hint is read as Latin-1, and each "\r\n" pair becomes "\n"; for example, "a\r\nb"
    // becomes "a\nb".
    return QString::fromLatin1(hint).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// navigation must already exist, since it is used without a check. Groups are added as declared,
// each item under the number tagNumber gives its ViewTag; that number is what itemClicked later
// passes to navigationItemClick.
void Tfrmfabrikxmain::buildNavigation()
{
    navigation->setObjectName(QStringLiteral("nbMain"));
    navigation->setMinimumWidth(190);
    for (const NavGroupDecl &g : navigationGroups()) {
        NavigationGroup *group
            = navigation->addGroup(QString::fromLatin1(g.caption), tipText(g.hint), g.expanded);
        for (const NavItemDecl &i : g.items)
            group->addItem(QString::fromLatin1(i.caption), tagNumber(i.tag), tipText(i.hint),
                           shellIcon(QString::fromLatin1(i.icon), 20));
    }
    // "My User" is for level 9 only (shown by the log-in).
    navigation->setItemVisible(tagNumber(ViewTag::Users), false);
    connect(navigation, &NavigationPane::itemClicked, this, &Tfrmfabrikxmain::navigationItemClick);

    // The label is added to the about page's existing layout, so aboutPage must return a widget
    // that has one.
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
    // Home shows only while the logged-in page (pcMain index 1) is current and jvPageCtrl is not
    // on its home page 0.
    btnHome->setVisible(pcMain->currentIndex() == 1 && jvPageCtrl->currentIndex() != 0);
}

// Returns silently for a tag that belongs to no group, or while the pane is disabled. Otherwise
// there are three outcomes. A non-view module with an editor opens it modally. Another module gets
// its own page. A view, or a tag without a module, goes to the list page through ShowView.
void Tfrmfabrikxmain::navigationItemClick(int tag)
{
    NavigationGroup *group = navigation->groupOfItem(tag);
    if (!group || !navigation->isEnabled())
        return;
    ViewModule &module = m_modules.module(tag);
    const bool isView = m_modules.findView(tag) != nullptr;
    if (!isView && module.hasEditor()) {
        // A window of its own (company details, change password), modal.
        openEditor(tag, editorRequest(tag));
        return;
    }
    // Caption and status hint change only on the two page paths, not for the modal editor.
    setCaption(navigation->itemCaption(tag));
    clearStatusHint();
    if (!isView && m_modules.hasModule(tag)) {
        showModulePage(tag, module);
    } else {
        showFolderInStatus();
        ShowView(tag);
    }
    updateHomeButton();
}

// Pages are created on first use and cached in m_pages by tag. If createPage returns null, nothing
// is cached or shown, so the next click tries again. pageShown runs on every showing, cached or
// new.
void Tfrmfabrikxmain::showModulePage(int tag, ViewModule &module)
{
    QWidget *page = m_pages.value(tag, nullptr);
    if (!page) {
        page = module.createPage(*this, jvPageCtrl);
        if (!page)
            return;
        m_pages.insert(tag, page);
        jvPageCtrl->addWidget(page);
    }
    jvPageCtrl->setCurrentWidget(page);
    module.pageShown(*this);
}

void Tfrmfabrikxmain::btnHomeClick()
{
    setWindowTitle(QStringLiteral("Fabrion Kx - Home"));
    // The header dataset is closed before the home page is shown; ShowView sets its SQL again when
    // a list is opened next.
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
    // Out-of-range panels give an empty string; for example, 3 or -1 give "".
    return panel >= 0 && panel < 3 ? statusPanel[panel]->text() : QString();
}

} // namespace kx
