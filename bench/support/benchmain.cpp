// The main() of the benchmark programs that measure Qt code: the code under measure may
// start threads, timers or sockets, which want a QCoreApplication to exist first. Link
// qualon_benchmain and leave main() out; a program that has to print something of its
// own after the runs keeps a main() of its own instead.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
