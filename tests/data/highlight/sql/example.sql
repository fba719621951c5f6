DECLARE
  c_ausw_nr  CONSTANT VARCHAR2(4) := '14';
  v_book     book%ROWTYPE;
 
BEGIN
  DELETE FROM commercial
END;