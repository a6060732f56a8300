// A chain of IX2 segment files as a download leaves them, or as anything
// may leave them: the chain scan, the check before a resume and the plan
// it gives, each segment read as the player reads it, and the writer going
// on with the last segment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/transfer/DownloadFiles.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/InterruptedDownload.h"
#include "recordings/Ix2File.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/RecordingFileChecks.h"
#include "tests/fuzz/ScratchFiles.h"

using namespace recordings;

// The order of the stages matters. The scan, the resume check and the reader work on the files as
// written; the writer comes last because it may change the length of the last segment.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    fuzz::ClearScratchFolder();
    const uint32_t number = in.Range(0, 9);
    const uint32_t segments = in.Range(1, 4);
    const std::string base = fuzz::ScratchPath("Site.V3-01234." + std::to_string(number));
    std::vector<std::string> paths;
    // The loop ends early when the input runs out, so there can be fewer files than segments, even
    // none. Later checks therefore compare with paths.size().
    for (uint32_t s = 1; s <= segments && !in.Empty(); ++s) {
        const size_t length = in.U16();
        // SegmentFileName is given a full path, while WriteScratchFile puts the folder in front
        // itself. The folder and its slash, hence the + 1, are cut off first.
        paths.push_back(fuzz::WriteScratchFile(SegmentFileName(base, s).substr(fuzz::ScratchFolder().size() + 1),
                                               in.Take(length)));
    }

    SegmentScan scan;
    if (CIx2::ScanSegments(base, scan)) {
        fuzz::Check(scan.segments >= 1 && scan.segments <= paths.size(), "scan walked segments that are not there");
        fuzz::Check(scan.audioPages >= 0 && scan.lastSegmentPages >= 0, "scan counted negative pages");
        recorder::ResumeIdentity identity;
        const int64_t listedPages = static_cast<int64_t>(in.Range(1, 5000));
        if (recorder::CheckChainForResume(base, scan, number, listedPages, &identity) ==
            recorder::ChainCheck::Ok) {
            // A chain without audio pages is excused from the number check; with even one page,
            // the identity found must be the recording asked for.
            fuzz::Check(identity.number == number || scan.audioPages == 0, "resume accepts another recording");
            recorder::DownloadPlan fresh;
            fresh.number = number;
            fresh.totalPages = listedPages;
            fresh.pagesPerSegment = recorder::PagesPerSegment(static_cast<int32_t>(in.Range(0, 3)));
            fresh.pagesPerBlock = in.Range(1, 256);
            const recorder::DownloadPlan plan = recorder::PlanResume(fresh, scan);
            fuzz::Check(plan.pagesDone >= 0 && plan.pagesOnDisk >= 0, "resume plans negative pages");
            fuzz::Check(plan.segment >= 1, "resume plans segment 0");
            uint16_t mode = recorder::StartModeFor(plan);
            // The steps work on a copy, so the plan that the resume gave stays as it was.
            recorder::DownloadPlan next = plan;
            // As the download does: a chain that holds every page needs no step.
            const int steps = plan.pagesDone >= fresh.totalPages ? 0 : 8;
            // Eight steps at most keep the run short; the first result that is not a request ends
            // the loop sooner.
            for (int step = 0; step < steps; ++step) {
                const recorder::StepResult r = recorder::NextStep(mode, next, fresh.pagesPerSegment);
                if (r.action == recorder::StepAction::Request) {
                    fuzz::Check(r.request.first <= r.request.last, "a request runs backwards");
                    // The last page of a request is inclusive, so it must lie below the end: with
                    // 100 pages listed it may be at most firstPageAddress + 99.
                    fuzz::Check(r.request.last < fresh.firstPageAddress + std::max<int64_t>(fresh.totalPages, 1),
                                "a request reaches past the recording");
                }
                if (r.action != recorder::StepAction::Request) break;
            }
        }
        // The result is not compared with anything. Like the two lookups below, the call just has
        // to get through whatever the folder holds; those two also run when the scan has failed.
        recorder::CountDownloadedPages(fuzz::ScratchFolder(), "Site", "V3-01234", number, true);
    }
    recorder::SegmentNumbersOnDisk(base);
    recorder::FindAnyPrefixBase(fuzz::ScratchFolder(), "V3-01234", number);

    for (const std::string& path : paths) fuzz::ReadRecordingFile(path, in);

    // With no file written, back() on the empty list would be undefined.
    if (!paths.empty()) {
        Ix2SegmentWriter writer;
        // The length to keep is drawn freely up to 65535 and may exceed the file. Reopen can
        // refuse it, but on Ok the segment must have exactly that length, and after the cut the
        // whole pages within it.
        const uint64_t keep = in.U16();
        if (writer.Reopen(paths.back(), keep) == RecordingResult::Ok) {
            fuzz::Check(writer.Length() == keep, "reopened segment keeps another length");
            if (writer.CutToWholePages() == RecordingResult::Ok)
                fuzz::Check(writer.Length() == WholePageLength(keep), "cut leaves a partial page");
            writer.Close();
        }
    }
    return 0;
}
