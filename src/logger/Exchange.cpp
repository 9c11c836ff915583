#include "logger/Exchange.h"

namespace qr {

void Exchange::prepareCommand() {
    mode_ = Mode::Status;
    receiveBuffer_.clear();
}

Exchange::Result Exchange::evaluate(EvaluationObserver& observer) {
    if (mode_ == Mode::Download) return {mode_, evaluateDownload(receiveBuffer_, lines_, observer)};
    return {mode_, evaluateStatus(receiveBuffer_, lines_, dataflashUsed_, observer)};
}

}  // namespace qr
