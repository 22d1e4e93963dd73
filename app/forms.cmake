target_sources(pellucor_app PRIVATE frmLogin.cpp)
set_target_properties(pellucor_app PROPERTIES AUTOMOC ON)
