#include "engine/fapiao/FapiaoOcr.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/fapiao/FapiaoText.h"

extern char** environ;

namespace orvend::engine::fapiao {
namespace {

// Writes the image as a binary PGM into a new private temporary file; empty path on failure.
std::string WritePgm(const uint8_t* grey, int width, int height)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvend-ocr-XXXXXX.pgm";
    int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool ok = write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    for (size_t done = 0; ok && done < total;) {
        ssize_t n = write(fd, grey + done, total - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    close(fd);
    if (!ok) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

// The environment of the child: ours, with OpenMP held to one thread.
std::vector<char*> ChildEnvironment(std::vector<std::string>* storage)
{
    for (char** entry = environ; entry && *entry; ++entry)
        if (strncmp(*entry, "OMP_THREAD_LIMIT=", 17) != 0)
            storage->emplace_back(*entry);
    storage->emplace_back("OMP_THREAD_LIMIT=1");
    std::vector<char*> pointers;
    for (std::string& entry : *storage)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs tesseract on the image file and returns its TSV output; empty on any failure.
std::string RunTesseract(const std::string& imagePath, int timeoutSeconds)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args = {"tesseract", imagePath, "stdout", "-l", "chi_sim", "--psm", "4", "tsv"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStorage;
    std::vector<char*> envp = ChildEnvironment(&envStorage);
    pid_t child = -1;
    int spawned = posix_spawnp(&child, "tesseract", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {};
    }
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[8192];
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return output;
}

// Word rows of tesseract's TSV: level page block par line word left top width height conf text.
std::vector<TextPiece> ParseTsv(const std::string& tsv)
{
    std::vector<TextPiece> words;
    std::istringstream lines(tsv);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        std::string column;
        while (std::getline(fields, column, '\t'))
            columns.push_back(column);
        if (columns.size() < 12 || columns[0] != "5")
            continue;
        float left = strtof(columns[6].c_str(), nullptr), top = strtof(columns[7].c_str(), nullptr);
        float width = strtof(columns[8].c_str(), nullptr), height = strtof(columns[9].c_str(), nullptr);
        std::u32string text = ToU32(columns[11]);
        if (text.empty() || width <= 0 || height <= 0)
            continue;
        words.push_back(TextPiece{text, left, top, left + width, top + height});
    }
    return words;
}

}  // namespace

std::vector<TextPiece> OcrWords(const uint8_t* grey, int width, int height, int timeoutSeconds)
{
    std::string path = WritePgm(grey, width, height);
    if (path.empty())
        return {};
    std::string tsv = RunTesseract(path, timeoutSeconds);
    unlink(path.c_str());
    return ParseTsv(tsv);
}

}  // namespace orvend::engine::fapiao
