#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

class Tdm;

// The data module's production operations: the template lists that the work-order editor's
// template choice shows, copying a template step into a work order, clearing a work order's
// flow, and renaming a template. Reads go through miscQry (closed again whatever happens),
// calls and the rename through the procedure query UniDirQry (committed each). A failure is
// shown through the prompter with the database's own text and reported as false.

// One step of a template as the template choice lists it.
struct TemplateStep
{
    QString sqn; // PROCESSSQN as text: the entry's caption
    QString processId;
    QString description;
    qint64 keyId = 0; // the PROCESSTEMPLATE row, handed to AddProcessAndMaterials
};

// Every template number of every folder ("select distinct templateno  from processtemplate"),
// in the order the database returns them; rows without a number are left out.
bool LoadTemplateNumbers(Tdm &dm, QStringList &numbers);

// The steps of one template in sequence order (then creation order), all folders.
bool LoadTemplateProcesses(Tdm &dm, const QString &templateNo, QList<TemplateStep> &steps);
// The statement behind it, with the parameter :templateno.
QString templateProcessesSql();

// ADDPROCESSNMAT(work order key, template row key): copies the template step into a new flow
// row of the work order and its process's required materials into material rows. True when
// the procedure answers RETVAL 0.
bool AddProcessAndMaterials(Tdm &dm, qint64 workOrderKey, qint64 templateRowKey);

// DELPROCESSNMAT(work order key): removes the work order's flow and material rows.
bool DeleteProcessAndMaterials(Tdm &dm, qint64 workOrderKey);

// "UPDATE PROCESSTEMPLATE SET TEMPLATENO=%s WHERE TEMPLATENO=%s" with both numbers quoted
// (quotes inside doubled): renames every row of the old number, in every folder.
QString templateRenameText(const QString &newNo, const QString &oldNo);
bool RenameTemplate(Tdm &dm, const QString &newNo, const QString &oldNo);

} // namespace kx
