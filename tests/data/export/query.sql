-- a line comment with 'quotes' & <angles>
CREATE TABLE "Orders" (
	id NUMBER(10) PRIMARY KEY,
	note VARCHAR2(200) DEFAULT '{none}'
);
/* block
   comment \ with backslash */
SELECT o.id, 'café' AS name FROM "Orders" o WHERE o.id >= 10 AND o.note <> 'x';

BEGIN
  DBMS_OUTPUT.PUT_LINE('Total: ' || TO_CHAR(42));
END;
