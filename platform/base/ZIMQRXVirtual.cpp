#include "base/ZIMQRXVirtual.h"

#include <new>

void* zimqrxnew(std::size_t iBytes) { return ::operator new(iBytes); }

void zimqrxdel(void* iBlock) noexcept { ::operator delete(iBlock); }
