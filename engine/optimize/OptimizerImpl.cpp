#include "engine/optimize/OptimizerImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// qpdf 11 without the old PointerHolder names.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"
#include "engine/SaveOutput.h"
#include "engine/StoppableFileOutput.h"
#include "engine/content/MuCall.h"
#include "engine/optimize/FontSubsetter.h"
#include "engine/optimize/ImageRecompressor.h"
#include "engine/optimize/ObjectMerger.h"
#include "engine/optimize/StreamSharer.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;
using content::MuPdfError;

// The image pass fills the progress up to here, the font pass up to the next; saving and
// packing fill the rest.
constexpr int kImagesDone = 70;
constexpr int kFontsDone = 80;
constexpr int kSaved = 90;
// How often a step that runs long inside MuPDF or qpdf asks the caller whether to go on.
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// qpdf inflates every stream and deflates it again, and nothing stops it inside its write: a
// few kilobytes of nested Flate can hold gigabytes (minutes of qpdf's time). Files whose
// streams decode to more than this in all (a few seconds of qpdf's) are packed without being
// decoded; the image pass has re-encoded the large pictures of ordinary files by then.
constexpr size_t kMostBytesToRecompress = size_t(256) << 20;

ImageTarget TargetOf(int level)
{
    static constexpr ImageTarget kTargets[] = {{300, 90}, {200, 80}, {150, 70}, {100, 55}};
    return kTargets[std::clamp(level, 0, 3)];
}

// A file beside the output that disappears unless it is renamed into place.
class TempFile {
public:
    explicit TempFile(const std::string& besidePath)
    {
        const std::filesystem::path target(besidePath);
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
        }
    }
    ~TempFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Valid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    bool RenameTo(const std::string& path)
    {
        if (::rename(m_path.c_str(), path.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    std::string m_path;
};

uintmax_t SizeOf(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool CopyBytes(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.flush();
    return in && out && SizeOf(to) == SizeOf(from);
}

// Whether the streams of doc decode to at most limit bytes in all; stop is asked between blocks.
// Plain C flow: MuPDF may jump out of any call.
bool DecodedWithin(fz_context* ctx, pdf_document* doc, size_t limit, const std::function<bool()>& stop)
{
    constexpr size_t kBlock = 64 * 1024;
    unsigned char* block = nullptr;
    fz_stream* stream = nullptr;
    size_t total = 0;
    int within = 1;
    fz_var(block);
    fz_var(stream);
    fz_var(total);
    fz_var(within);
    fz_try(ctx)
    {
        block = static_cast<unsigned char*>(fz_malloc(ctx, kBlock));
        const int count = pdf_xref_len(ctx, doc);
        for (int number = 1; number < count && within; ++number) {
            if (!pdf_obj_num_is_stream(ctx, doc, number))
                continue;
            stream = pdf_open_stream_number(ctx, doc, number);
            for (size_t n = 1; n && within;) {
                n = fz_read(ctx, stream, block, kBlock);
                total += n;
                within = total <= limit && !stop();
            }
            fz_drop_stream(ctx, stream);
            stream = nullptr;
        }
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
        fz_free(ctx, block);
    }
    fz_catch(ctx)
    {
        // A stream that does not decode is left to qpdf as it is.
        within = 0;
    }
    return within;
}

// Thrown through qpdf's writer to end the pack when the run is to stop.
struct PackStopped {};

// Object streams, level-9 Flate everywhere (recompress: streams decoded and deflated again), and
// the encryption of the original when it had one. stop is asked after reading and as the writer
// reports its progress (each hundredth of the objects): a file of 65,000 objects spent three
// seconds in qpdf, beyond any bound. Returns false when stopped.
bool PackWithQpdf(const std::string& saved, const std::string& output, const std::string& original,
                  const std::string& password, bool encrypted, bool recompress, const std::function<bool()>& stop)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(saved.c_str());
    if (stop())
        return false;
    QPDF source;
    if (encrypted) {
        source.setSuppressWarnings(true);
        source.processFile(original.c_str(), password.c_str());
    }
    // The level is a setting of the whole library; every writer of the engine wants the smallest.
    Pl_Flate::setCompressionLevel(9);
    QPDFWriter writer(pdf, output.c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    // Compressing streams makes qpdf decode any stream whose filter is not a plain Flate (a
    // chain of two, say), whatever the decode level: MuPDF's save has compressed them already.
    writer.setCompressStreams(recompress);
    writer.setRecompressFlate(recompress);
    writer.setDecodeLevel(recompress ? qpdf_dl_generalized : qpdf_dl_none);
    if (encrypted)
        writer.copyEncryptionParameters(source);
    writer.registerProgressReporter(std::make_shared<QPDFWriter::FunctionProgressReporter>([&stop](int) {
        if (stop())
            throw PackStopped();
    }));
    try {
        writer.write();
    } catch (const PackStopped&) {
        return false;
    }
    return true;
}

}  // namespace

struct OptimizerImpl::Run {
    std::string source;
    std::string password;
    std::string output;
    int level = PD_OPTIMIZE_HIGH;
    IPD_OptimizeProgress* progress = nullptr;
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    bool encrypted = false;
    // The time and memory bound of the whole run, and what the caller last heard.
    BoundedWork* work = nullptr;
    int percent = 0;
    std::chrono::steady_clock::time_point lastReport;
};

int OptimizerImpl::Optimize(const char* sourcePath, const char* password, const char* outputPath, int level,
                            IPD_OptimizeProgress* progress)
{
    m_lastError.clear();
    if (!sourcePath || !outputPath || !*sourcePath || !*outputPath) {
        m_lastError = "no path";
        return PD_OPTIMIZE_CANNOT_OPEN;
    }
    // A family of its own: optimisers on several threads do not queue on each other's locks.
    OwnThreadContext ownContext;
    Run run;
    run.source = sourcePath;
    run.password = password ? password : "";
    run.output = outputPath;
    run.level = level;
    run.progress = progress;
    run.ctx = ThreadContext();
    if (!run.ctx) {
        m_lastError = "the engine is not loaded";
        return PD_OPTIMIZE_ENGINE;
    }
    int result = PD_OPTIMIZE_WRITE_FAILED;
    BoundedWork work(WorkKind::File);
    run.work = &work;
    try {
        result = OptimizeFile(run);
    } catch (const MuPdfError&) {
        m_lastError = "MuPDF could not rewrite the document";
    } catch (const std::exception& error) {
        m_lastError = error.what();
    }
    if (run.doc)
        pdf_drop_document(run.ctx, run.doc);
    // Whatever step a stop cut short, the run ends as the stop says: cancelled or over bound.
    if (result != PD_OPTIMIZE_OK && result != PD_OPTIMIZE_KEPT && work.Stopping()) {
        result = work.OverBound() ? PD_OPTIMIZE_OVER_BOUND : PD_OPTIMIZE_CANCELLED;
        m_lastError = work.OverBound() ? "the file needs more time or memory than one file may take" : "cancelled";
    }
    return result;
}

bool OptimizerImpl::Report(Run& run, int percent)
{
    run.percent = percent;
    run.lastReport = std::chrono::steady_clock::now();
    if (run.progress && !run.progress->OnProgress(percent))
        run.work->Abort();
    return !run.work->Stopping();
}

bool OptimizerImpl::Poll(Run& run)
{
    if (std::chrono::steady_clock::now() - run.lastReport < kPollInterval)
        return !run.work->Stopping();
    return Report(run, run.percent);
}

int OptimizerImpl::OpenSource(Run& run)
{
    int needs = 0;
    int authenticated = 1;
    bool opened = true;
    try {
        MuCall(run.ctx, [&] {
            run.doc = pdf_open_document(run.ctx, run.source.c_str());
            needs = pdf_needs_password(run.ctx, run.doc);
            if (needs)
                authenticated = pdf_authenticate_password(run.ctx, run.doc, run.password.c_str());
            run.encrypted = pdf_dict_get(run.ctx, pdf_trailer(run.ctx, run.doc), PDF_NAME(Encrypt)) != nullptr;
        });
    } catch (const MuPdfError&) {
        opened = false;
    }
    if (!opened) {
        m_lastError = "not a PDF file that can be read";
        return PD_OPTIMIZE_CANNOT_OPEN;
    }
    if (needs && !authenticated) {
        m_lastError = "the password does not open the document";
        return PD_OPTIMIZE_PASSWORD;
    }
    return PD_OPTIMIZE_OK;
}

int OptimizerImpl::OptimizeFile(Run& run)
{
    if (!Report(run, 0))
        return PD_OPTIMIZE_CANCELLED;
    const int opened = OpenSource(run);
    if (opened != PD_OPTIMIZE_OK)
        return opened;

    const std::function<bool()> stop = [this, &run] { return !Poll(run); };
    // First, so that the passes after it meet each repeated image or font program once.
    if (!StreamSharer(run.ctx, run.doc).Run(stop))
        return PD_OPTIMIZE_CANCELLED;
    ImageRecompressor images(run.ctx, run.doc, TargetOf(run.level));
    const bool finished = images.Run([&](int done, int total) {
        return Report(run, total ? done * kImagesDone / total : kImagesDone);
    });
    if (!finished)
        return PD_OPTIMIZE_CANCELLED;
    // The low level keeps fonts whole: a document kept editable can take new text in them.
    if (run.level >= PD_OPTIMIZE_MEDIUM) {
        FontSubsetter fonts(run.ctx, run.doc);
        const bool fontsDone = fonts.Run([&](int done, int total) {
            return Report(run, kImagesDone + done * (kFontsDone - kImagesDone) / total);
        });
        if (!fontsDone)
            return PD_OPTIMIZE_CANCELLED;
    }

    TempFile saved(run.output);
    TempFile packed(run.output);
    if (!saved.Valid() || !packed.Valid()) {
        m_lastError = "cannot write beside the output";
        return PD_OPTIMIZE_WRITE_FAILED;
    }
    // After the passes that change objects, so that what they made alike is merged too.
    if (!ObjectMerger(run.ctx, run.doc).Run(stop))
        return PD_OPTIMIZE_CANCELLED;
    pdf_write_options options = pdf_default_write_options;
    // Drop unused objects and renumber; duplicates are merged already (MuPDF's own merge, level
    // 3, compares every pair of objects).
    options.do_garbage = 2;
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    options.do_encrypt = PDF_ENCRYPT_NONE;  // qpdf puts the original encryption back
    const bool recompress = DecodedWithin(run.ctx, run.doc, kMostBytesToRecompress, stop);
    if (!Report(run, kFontsDone + 1))
        return PD_OPTIMIZE_CANCELLED;
    MuCall(run.ctx, [&] { SaveDocumentStoppably(run.ctx, run.doc, saved.Path().c_str(), &options, stop); });
    pdf_drop_document(run.ctx, run.doc);
    run.doc = nullptr;
    if (!Report(run, kSaved))
        return PD_OPTIMIZE_CANCELLED;

    if (!PackWithQpdf(saved.Path(), packed.Path(), run.source, run.password, run.encrypted, recompress, stop) ||
        !Report(run, 99))
        return PD_OPTIMIZE_CANCELLED;

    // Never larger than the input: then the output is the input's own bytes.
    int result = PD_OPTIMIZE_OK;
    if (SizeOf(packed.Path()) == 0 || SizeOf(packed.Path()) >= SizeOf(run.source)) {
        if (!CopyBytes(run.source, packed.Path())) {
            m_lastError = "cannot copy the input";
            return PD_OPTIMIZE_WRITE_FAILED;
        }
        result = PD_OPTIMIZE_KEPT;
    }
    // The output gets the mode of the file it replaces, or that of a new file under the umask.
    ::chmod(packed.Path().c_str(), SaveFileMode(run.output));
    if (!packed.RenameTo(run.output)) {
        m_lastError = "cannot rename the output into place";
        return PD_OPTIMIZE_WRITE_FAILED;
    }
    Report(run, 100);
    return result;
}

}  // namespace orvend::engine::optimize

IPD_Optimizer* PDSDK_NewOptimizer()
{
    if (!orvend::engine::ThreadContext())
        return nullptr;
    return new orvend::engine::optimize::OptimizerImpl();
}
