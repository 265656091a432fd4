// hello.cpp: the smallest door.
#include <doorkit/door.h>

int main(int argc, char** argv) {
  return kit::RunDoor(argc, argv, {"hello", "1.0", "Greets the caller."}, [](kit::DoorRun& run) {
    kit::DoorStartup(run);
    // PrintLn acts on the @ codes in its text: @X0E switches the colour, @USERNAME@ becomes the
    // caller's name and @X07 switches the colour back.
    kit::PrintLn(run, "@X0EHello, @USERNAME@!@X07");
    kit::Print(run, "Your favourite colour? ");
    const text::Str colour = kit::InputLine(run, 20);
    kit::PrintLn(run, "");
    kit::PrintLn(run, "So it is " + colour + ".");
    kit::DoorDone(run);
  });
}
