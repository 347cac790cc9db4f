// Trevask: hear and see what the amplitude and the phase spectrum of a sound each carry.
#include "app/trevask_app.h"

int main(int argc, char** argv)
{
    CTrevaskApp app(argc, argv);
    return app.InitInstance();
}
