#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kx {

// A function that layouts can call in their expressions. Declaration, category and description
// are what the designer lists.
struct ScriptFunction
{
    QString name;
    QString declaration; // "function NumToLetters(Number: Real): string"
    QString category; // "ctConv"
    QString description;
    std::function<QVariant(const QVariantList &args)> call; // may throw ReportError
};

// The process-wide list of script functions. The engine's own functions (formatting, text,
// conditions) are always there; the program adds its own at start-up. Names are matched without
// regard to case. Used on the user-interface thread only.
class ScriptFunctions
{
public:
    // Adds a function, replacing one of the same name.
    static void add(const ScriptFunction &function);
    static bool remove(const QString &name);
    static const ScriptFunction *find(const QString &name);
    static QList<ScriptFunction> all(); // in the order they were added
};

// Adds a function for its own lifetime and removes it again when destroyed.
class ScriptFunctionRegistration
{
public:
    explicit ScriptFunctionRegistration(const ScriptFunction &function);
    ~ScriptFunctionRegistration();
    ScriptFunctionRegistration(const ScriptFunctionRegistration &) = delete;
    ScriptFunctionRegistration &operator=(const ScriptFunctionRegistration &) = delete;

private:
    QString m_name;
};

// The amount-in-words function, created when the program starts and destroyed when it ends:
// "function NumToLetters(Number: Real): string", category "ctConv".
class NumToLettersFunction : public ScriptFunctionRegistration
{
public:
    NumToLettersFunction();
    static ScriptFunction definition();
};

} // namespace kx
