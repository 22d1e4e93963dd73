target_sources(pellucor_app PRIVATE frmInfoBox.cpp frmLogin.cpp)
