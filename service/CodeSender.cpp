#include "service/CodeSender.h"

#include "service/Secrets.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

extern const char kCodeMailTexts[];

namespace {

struct SmtpBody {
    std::string text;
    size_t at = 0;
};

size_t ReadSmtpBody(char* out, size_t size, size_t count, void* user) {
    auto* body = static_cast<SmtpBody*>(user);
    size_t n = std::min(size * count, body->text.size() - body->at);
    std::memcpy(out, body->text.data() + body->at, n);
    body->at += n;
    return n;
}

struct CodeMessage {
    std::string subject;
    std::string text; // %1: the code, %2: its minutes
};

// The message in the language (its first two letters); English for a language without one.
// The texts come from resources/strings/service_code_mail.tsv, built into the program.
CodeMessage CodeMessageFor(const std::string& language) {
    std::map<std::string, CodeMessage> messages;
    std::istringstream lines(kCodeMailTexts);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        messages[line.substr(0, first)] = {line.substr(first + 1, second - first - 1), line.substr(second + 1)};
    }
    auto found = messages.find(language.substr(0, 2));
    return found != messages.end() ? found->second : messages["en"];
}

std::string Filled(std::string text, const std::string& code, int minutes) {
    size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, code);
    at = text.find("%2");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(minutes));
    return text;
}

// A header value in UTF-8 as mail carries it (RFC 2047).
std::string MailHeaderText(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return "=?UTF-8?B?" + Secrets::Base64(text) + "?=";
    return text;
}

} // namespace

bool CodeSender::CanSend(bool mobile) const {
    return mobile ? !m_config.smsCommand.empty() : (!m_config.mailCommand.empty() || !m_config.smtpUrl.empty());
}

bool CodeSender::Send(const std::string& account, bool mobile, const std::string& code,
                      const std::string& language) const {
    const CodeMessage words = CodeMessageFor(language);
    std::string message = Filled(words.text, code, m_config.codeSeconds / 60) + "\n";
    if (mobile) return RunCommand(m_config.smsCommand, account, message);
    if (!m_config.mailCommand.empty()) return RunCommand(m_config.mailCommand, account, message);
    return SendSmtp(account, words.subject, message);
}

bool CodeSender::RunCommand(const std::string& command, const std::string& account, const std::string& message) const {
    int input[2];
    if (command.empty() || pipe2(input, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    if (child == 0) {
        dup2(input[0], 0);
        // The operator's command is the shell text; the address reaches it only as "$1".
        execl("/bin/sh", "sh", "-c", command.c_str(), "orvend-code", account.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    signal(SIGPIPE, SIG_IGN);
    ssize_t written = write(input[1], message.data(), message.size());
    close(input[1]);
    // A hook that hangs must not hold the request: it gets 30 seconds.
    int status = 0;
    for (int waited = 0; waited < 300; ++waited) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return written == static_cast<ssize_t>(message.size()) && WIFEXITED(status) &&
                                  WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

bool CodeSender::SendSmtp(const std::string& account, const std::string& subject, const std::string& message) const {
    if (m_config.smtpUrl.empty() || m_config.mailFrom.empty()) return false;
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    SmtpBody body;
    body.text = "From: " + m_config.mailFrom + "\r\nTo: " + account +
                "\r\nSubject: " + MailHeaderText(subject) +
                "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                message;
    struct curl_slist* recipients = curl_slist_append(nullptr, ("<" + account + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, m_config.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + m_config.mailFrom + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (!m_config.smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_config.smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_config.smtpPassword.c_str());
    }
    // The code travels only under TLS, with the server's certificate checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_config.smtpCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m_config.smtpCaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadSmtpBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}
