/*
 * Works out which Edit commands a focused object supports and sends them to it. Support is found
 * through Qt's meta-object system by slot signature, so a control needs no common base class to
 * take part. Delete is the exception and is handled by type. perform() asks available() first, so
 * both apply the same rules.
 */
#include "EditCommands.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace corbelan {

namespace {

struct EditMethod
{
    MenuCommand command;
    const char *signature;
    // Whether the command changes the text, which a read-only control refuses.
    bool changes;
};

// The signatures must be in Qt's normalized form, without spaces, because they are looked up by
// exact text.
constexpr EditMethod kMethods[] = {
    {MenuCommand::Undo, "undo()", true},   {MenuCommand::Redo, "redo()", true},
    {MenuCommand::Cut, "cut()", true},     {MenuCommand::Copy, "copy()", false},
    {MenuCommand::Paste, "paste()", true}, {MenuCommand::SelectAll, "selectAll()", false},
};

bool isReadOnly(const QObject *focus)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return plain->isReadOnly();
    // Other kinds of object count as editable, so for them the presence of the slot alone decides.
    return false;
}

// Delete is no slot of Qt's text controls: it removes the selection of the ones that have one.
bool deleteSelection(QObject *focus)
{
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        line->del();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        // textCursor() returns a copy, but editing through the copy changes the control's own
        // document.
        text->textCursor().removeSelectedText();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        plain->textCursor().removeSelectedText();
        return true;
    }
    return false;
}

bool isTextControl(const QObject *focus)
{
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
           || qobject_cast<const QPlainTextEdit *>(focus);
}

} // namespace

QSet<MenuCommand> EditCommands::available(const QObject *focus)
{
    QSet<MenuCommand> commands;
    if (!focus)
        return commands;
    const bool readOnly = isReadOnly(focus);
    const QMetaObject *meta = focus->metaObject();
    for (const EditMethod &method : kMethods) {
        if (method.changes && readOnly)
            continue;
        // The lookup includes inherited methods and gives -1 when there is none.
        if (meta->indexOfMethod(method.signature) >= 0)
            commands.insert(method.command);
    }
    // Delete is not in kMethods, so it is added here for the same three control types that
    // deleteSelection() handles. The two lists must stay in step.
    if (isTextControl(focus) && !readOnly)
        commands.insert(MenuCommand::Delete);
    return commands;
}

bool EditCommands::perform(QObject *focus, MenuCommand command)
{
    // For a null focus available() is empty, so the call ends here before the pointer is used.
    if (!available(focus).contains(command))
        return false;
    if (command == MenuCommand::Delete)
        return deleteSelection(focus);
    for (const EditMethod &method : kMethods) {
        if (method.command == command) {
            QByteArray name(method.signature);
            // invokeMethod() wants the bare name, so the two parentheses are cut off: "undo()"
            // becomes "undo".
            name.chop(2);
            return QMetaObject::invokeMethod(focus, name.constData());
        }
    }
    return false;
}

} // namespace corbelan
