#pragma once

// The application object: start-up, shut-down and the process-wide objects.
class COrvendPDFApp {
public:
    COrvendPDFApp();
    ~COrvendPDFApp();

    // Runs start-up, the event loop and shut-down; returns the process exit status.
    int Run(int argc, char** argv);
};
