#include "battle/CGameOver.h"

CGameOver* CGameOver::create() { return engine::createAutoreleased<CGameOver>(); }

bool CGameOver::init() {
    // The result layer is shown even when the base set-up reports a failure.
    (void)Layer::init();
    return true;
}
