#pragma once

// What the options dialog applies through the main window when the user chooses OK.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // The serial port: closed, then opened with the settings as they stand (not in demo mode).
    virtual void ClosePort() = 0;
    virtual void OpenPort() = 0;
    // The next line of the CSV log starts with a header.
    virtual void SetWriteCSVHeader(bool write) = 0;
    // The spreadsheet's sign-in token is dropped: the next post signs in again.
    virtual void ClearGoogleAuthToken() = 0;
};
