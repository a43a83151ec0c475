#include "battle/CGameMessage.h"

CGameMessage* CGameMessage::create() { return engine::createAutoreleased<CGameMessage>(); }

bool CGameMessage::init() { return Layer::init(); }
