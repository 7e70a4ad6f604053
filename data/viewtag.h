#pragma once

namespace kx {

// The number that names a view of the main window and its navigation item; a standard list is
// named by the same number (its list code). Detail levels of the views carry tags of their own.
// Screens name views through these values; the numbers are what layouts, the navigation pane
// and the view catalogue store.
enum class ViewTag : int {
    None = 0, // no view (also the work-order cost chart, which has no tag of its own)
    Customers = 10,
    Items = 20,
    SalesPersons = 30,
    Suppliers = 40,
    PaymentTypes = 50,
    Processes = 60,
    ProcessMaterials = 65, // detail of Processes
    Users = 70,
    CompanyDetails = 99,
    CashBills = 100,
    Invoices = 200,
    Payments = 300,
    ItemReceiving = 400,
    ItemIssues = 420, // detail of ItemReceiving
    Maintenance = 500,
    ChangePassword = 510,
    ProcessTemplates = 600,
    WorkOrders = 620,
    WorkOrderFlow = 622, // details of WorkOrders
    WorkOrderMaterials = 624,
    WorkOrderTransactions = 640,
    FinishedProcesses = 642, // details of WorkOrderTransactions
    ChildProcesses = 643, // detail of FinishedProcesses
    MaterialReceived = 644,
    ReportTitles = 1000,
    ReportLayouts = 1001, // detail of ReportTitles
};

// The stored number of a tag.
constexpr int tagNumber(ViewTag tag)
{
    return static_cast<int>(tag);
}

} // namespace kx
