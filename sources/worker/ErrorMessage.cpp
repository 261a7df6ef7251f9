/*
 * Rethrows the stored error so that the catch clauses choose its message by type, with
 * std::exception after the two specific types.
 */
#include "worker/ErrorMessage.h"

#include "platform/ComError.h"
#include "worker/ConvertError.h"

using namespace Qt::StringLiterals;

QString ErrorMessage::of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::ComError& e) {
        return e.message();
    } catch (const ConvertError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Reached for thrown values outside the types above.
        return u"Unknown error"_s;
    }
}
