/*
 * Gives a caught failure its words and shows them: Run passes the exception to Description and the
 * resulting text to a report such as ShowFailure.
 */
#include "HandlerEdge.h"

#include "platform/MessageBox.h"
#include "platform/ProgramError.h"
#include "support/modMsgBox.h"

#include <new>
#include <stdexcept>

namespace HandlerEdge {

QString Description(const std::exception_ptr& failure) {
    try {
        // The pointer must not be null. std::out_of_range and std::bad_alloc derive from
        // std::exception, so their handlers have to stand before the general one.
        std::rethrow_exception(failure);
    } catch (const ProgramError& e) {
        return e.Description();
    } catch (const std::out_of_range&) {
        return ProgramError::SubscriptOutOfRange(QString()).Description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Internal error");
    }
}

void ShowFailure(const QString& description) {
    modMsgBox::ShowMessage(description, platform::vbExclamation | platform::vbOKOnly,
                           QStringLiteral("Error!"));
}

}  // namespace HandlerEdge
