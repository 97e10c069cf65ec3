#pragma once

// In a test program that is the program too: each line the test writes to the program's input,
// handed over in the GUI thread as it comes, without its end of line.

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>

#include <unistd.h>

namespace ProgramInputLines {

inline void onEachLine(std::function<void(const QByteArray& line)> act)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    // The part of a line read so far goes with the notifier's connection.
    QObject::connect(input, &QSocketNotifier::activated, input,
                     [input, act = std::move(act), pending = QByteArray()]() mutable {
                         char text[256];
                         const ssize_t length = ::read(STDIN_FILENO, text, sizeof text);
                         if (length <= 0) {
                             input->setEnabled(false);
                             return;
                         }
                         pending.append(text, int(length));
                         for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                             const QByteArray line = pending.left(end);
                             pending.remove(0, end + 1);
                             act(line);
                         }
                     });
}

} // namespace ProgramInputLines
