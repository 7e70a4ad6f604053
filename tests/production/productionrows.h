/*
 * Builds the production master rows the tests need (items, processes, the materials a process
 * requires and the steps of a process template), each as one parameterised INSERT handed to run.
 * Nothing touches the database directly, so a fixture must assign run in its SetUp before any
 * method is called. Keys come from the caller, except for material rows, whose key the database
 * draws from a generator. Each argument list follows the order in which its placeholders appear in
 * the statement.
 */
#pragma once

// Rows of production for the tests: items, processes with required materials, template steps.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace kx::test {

// Inserts rows through a statement runner (the fixtures differ in how they run SQL).
struct ProductionRows
{
    // Receives the SQL and its arguments. Calling an empty std::function throws
    // std::bad_function_call, so inserting before a fixture sets this fails at once.
    std::function<void(const QString &sql, const QVariantList &args)> run;

    void item(qint64 key, const QString &code, const QVariant &buyPrice, const QString &uom = "PCS")
    {
        run(QStringLiteral("INSERT INTO ITEM (KEYID, ITEMCODE, DESCRIPTION1, DESCRIPTION2, UOM, "
                           "BUYPRICE, SELLPRICE, KEYFOLDER) VALUES (:K, :C, :D1, :D2, :U, :B, 0, "
                           "1)"),
            {key, code, QString(code + QStringLiteral(" line 1")),
             QString(code + QStringLiteral(" line 2")), uom, buyPrice});
    }
    // The description is id plus " process" (CUT gives "CUT process"), and these rows never update
    // inventory.
    void process(qint64 key, const QString &id, double rate, const QString &uom, double duration)
    {
        run(QStringLiteral("INSERT INTO PROCESS (KEYID, PROCESSID, DESCRIPTION, RATE, UOM, "
                           "ESTDURATION, UPDATEINVENTORY, KEYFOLDER) VALUES (:K, :P, :D, :R, :U, "
                           ":E, 'N', 1)"),
            {key, id, QString(id + QStringLiteral(" process")), rate, uom, duration});
    }
    // FKEYID takes the process's key, so rows are found by key rather than by id. KEYID comes from
    // GEN_ID, so adding the same item twice gives two rows. UOM is always 'PCS'.
    void material(
        qint64 processKey, const QString &processId, const QString &item, double rate, double qty)
    {
        run(QStringLiteral("INSERT INTO PROCESSMATRELATION (KEYID, FKEYID, PROCESSID, ITEMCODE, "
                           "DESCRIPTION1, UOM, RATE, MATQTY) VALUES (GEN_ID(GLOBALKEY_ID_GEN, 1), "
                           ":F, :P, :I, :D, 'PCS', :R, :Q)"),
            {processKey, processId, item, QString(item + QStringLiteral(" line 1")), rate, qty});
    }
    // The defaults give a step at rate 10 for one hour in folder 1 that does not update inventory.
    // The tests pass folder 2 for an archived step.
    void step(qint64 key,
              const QString &templateNo,
              int sqn,
              const QString &processId,
              double rate = 10,
              const QString &uom = QStringLiteral("Hours"),
              double duration = 1,
              int folder = 1,
              const QString &updateInventory = QStringLiteral("N"))
    {
        run(QStringLiteral("INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN, PROCESSID, "
                           "DESCRIPTION, RATE, UOM, ESTDURATION, UPDATEINVENTORY, KEYFOLDER) "
                           "VALUES (:K, :T, :S, :P, :D, :R, :U, :E, :I, :F)"),
            {key, templateNo, sqn, processId, QString(processId + QStringLiteral(" step")), rate,
             uom, duration, updateInventory, folder});
    }
};

} // namespace kx::test
