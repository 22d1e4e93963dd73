pellucor_add_test(test_app_forms SOURCES frmInfoBoxTest.cpp frmLoginTest.cpp LIBS pellucor_app Qt6::Test)
