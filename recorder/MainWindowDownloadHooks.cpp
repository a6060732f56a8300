// Main window: the download engine's entry points from the receive path and
// the send failure path, until the engine takes them over.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::OnDownloadAck() {}
void CCorvane2Dlg::OnDownloadNak() {}
void CCorvane2Dlg::OnDownloadEnd() {}
void CCorvane2Dlg::OnDownloadCancelled() {}
void CCorvane2Dlg::FinishRecordingDownload() {}
void CCorvane2Dlg::OnBlockData(const uint8_t* /*data*/, size_t /*length*/) {}
void CCorvane2Dlg::MarkDownloadInterrupted() {}
void CCorvane2Dlg::CloseSegmentFiles() {}
