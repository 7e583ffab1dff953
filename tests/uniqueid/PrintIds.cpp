// Prints this machine's two identities, one per line, so a test can compare them across processes.
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

#include <iostream>

int main()
{
    std::cout << getDeviceId() << "\n" << getTpmDeviceId() << "\n";
    return 0;
}
