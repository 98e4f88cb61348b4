// A small program that the child-process tests start. Its arguments are steps run in order:
//   env NAME     prints "NAME=<value>" or "NAME unset"
//   out TEXT     writes TEXT and a line feed to standard output
//   err TEXT     writes TEXT and a line feed to standard error
//   stdin        reads standard input to its end and prints "read <bytes>"
//   sleep MS     sleeps MS milliseconds
//   exit CODE    ends with CODE
//   crash        ends by an abort signal
//   split-utf8   writes "café" in two parts that cut the "é" apart, with a pause between them
//   indented     writes lines indented by spaces and a tab, with runs of spaces inside
//   count N      writes the numbers 1 to N, one a line, as fast as it can
//   split-line   writes one line in two parts, with a pause between them
//   long-line N  writes N digits (0 to 9, over and over) without a line feed, in pieces of 1,000
//   raw TEXT     writes TEXT without a line feed added, its escapes \r, \n, \0 and \\ decoded
//   pause        writes what is written so far and waits 300 ms
//   progress N   writes "progress 1" to "progress N", each ended by a carriage return alone
//   touch PATH   writes what is written so far, then creates the file PATH

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char *argument = i + 1 < argc ? argv[i + 1] : "";
        if (step == "env") {
            const char *value = std::getenv(argument);
            std::cout << argument << (value ? std::string("=") + value : std::string(" unset")) << std::endl;
            ++i;
        } else if (step == "out") {
            std::cout << argument << std::endl;
            ++i;
        } else if (step == "err") {
            std::cerr << argument << std::endl;
            ++i;
        } else if (step == "stdin") {
            const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            std::cout << "read " << input.size() << std::endl;
        } else if (step == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument)));
            ++i;
        } else if (step == "exit") {
            return std::atoi(argument);
        } else if (step == "split-utf8") {
            std::cout << "caf\xc3" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::cout << "\xa9" << std::endl;
        } else if (step == "indented") {
            std::cout << "Traceback:\n    at  f()\n\tnote:   x" << std::endl;
        } else if (step == "count") {
            const long last = std::atol(argument);
            for (long number = 1; number <= last; ++number) {
                std::cout << number << '\n';
            }
            std::cout << std::flush;
            ++i;
        } else if (step == "split-line") {
            std::cout << "first half, " << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::cout << "second half" << std::endl;
        } else if (step == "long-line") {
            const long length = std::atol(argument);
            std::string piece;
            for (long written = 0; written < length; written += long(piece.size())) {
                piece.clear();
                for (long k = written; k < length && k < written + 1000; ++k) {
                    piece += char('0' + k % 10);
                }
                std::cout << piece << std::flush;
            }
            ++i;
        } else if (step == "raw") {
            std::string text;
            for (const char *c = argument; *c; ++c) {
                if (*c != '\\' || !c[1]) {
                    text += *c;
                    continue;
                }
                ++c;
                text += *c == 'r' ? '\r' : *c == 'n' ? '\n' : *c == '0' ? '\0' : *c;
            }
            std::cout << text << std::flush;
            ++i;
        } else if (step == "pause") {
            std::cout << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else if (step == "progress") {
            const long last = std::atol(argument);
            for (long number = 1; number <= last; ++number) {
                std::cout << "progress " << number << '\r';
            }
            std::cout << std::flush;
            ++i;
        } else if (step == "touch") {
            std::cout << std::flush;
            if (std::FILE *file = std::fopen(argument, "w")) {
                std::fclose(file);
            }
            ++i;
        } else if (step == "crash") {
            std::abort();
        } else {
            std::cerr << "unknown step " << step << std::endl;
            return 100;
        }
    }
    return 0;
}
