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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/EngineContext.h"
#include "engine/SaveOutput.h"
#include "engine/content/MuCall.h"
#include "engine/optimize/FontSubsetter.h"
#include "engine/optimize/ImageRecompressor.h"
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

// Object streams, level-9 Flate everywhere, and the encryption of the original when it had one.
void PackWithQpdf(const std::string& saved, const std::string& output, const std::string& original,
                  const std::string& password, bool encrypted)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(saved.c_str());
    QPDF source;
    if (encrypted) {
        source.setSuppressWarnings(true);
        source.processFile(original.c_str(), password.c_str());
    }
    // The level is a setting of the whole library; every writer of the engine wants the smallest.
    Pl_Flate::setCompressionLevel(9);
    QPDFWriter writer(pdf, output.c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.setRecompressFlate(true);
    writer.setDecodeLevel(qpdf_dl_generalized);
    if (encrypted)
        writer.copyEncryptionParameters(source);
    writer.write();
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
};

int OptimizerImpl::Optimize(const char* sourcePath, const char* password, const char* outputPath, int level,
                            IPD_OptimizeProgress* progress)
{
    m_lastError.clear();
    if (!sourcePath || !outputPath || !*sourcePath || !*outputPath) {
        m_lastError = "no path";
        return PD_OPTIMIZE_CANNOT_OPEN;
    }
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
    try {
        result = OptimizeFile(run);
    } catch (const MuPdfError&) {
        m_lastError = "MuPDF could not rewrite the document";
    } catch (const std::exception& error) {
        m_lastError = error.what();
    }
    if (run.doc)
        pdf_drop_document(run.ctx, run.doc);
    return result;
}

bool OptimizerImpl::Report(Run& run, int percent)
{
    if (!run.progress || run.progress->OnProgress(percent))
        return true;
    m_lastError = "cancelled";
    return false;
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

    // First, so that the passes after it meet each repeated image or font program once.
    StreamSharer(run.ctx, run.doc).Run();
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
    pdf_write_options options = pdf_default_write_options;
    options.do_garbage = 3;  // drop unused objects, renumber, merge duplicates
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    options.do_encrypt = PDF_ENCRYPT_NONE;  // qpdf puts the original encryption back
    MuCall(run.ctx, [&] { pdf_save_document(run.ctx, run.doc, saved.Path().c_str(), &options); });
    pdf_drop_document(run.ctx, run.doc);
    run.doc = nullptr;
    if (!Report(run, kSaved))
        return PD_OPTIMIZE_CANCELLED;

    PackWithQpdf(saved.Path(), packed.Path(), run.source, run.password, run.encrypted);
    if (!Report(run, 99))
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
